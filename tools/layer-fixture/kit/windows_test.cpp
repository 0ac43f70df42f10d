// A test drives the whole system and may include from anywhere.
#include "score/analysis.h"
