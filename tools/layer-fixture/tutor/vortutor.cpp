// One program's folder using another's.
#include "skill/drill.h"
