#include "data/picture.h"
#include "kit/kit.h"
#include "platform/screen.h"
