// The kit reaching up into the content it should be told about.
#include "kit.h"
#include "platform/screen.h"
#include "data/content.h"
