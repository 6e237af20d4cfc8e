// Print, the board interface's byte sink, for code that includes its header by name.
#include "Arduino.h"
