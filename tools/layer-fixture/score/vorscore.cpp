#include "present/graph.h"
#include "score/analysis.h"
