// Stream, the board interface's readable device, for code that includes its header by name.
#include "Arduino.h"
