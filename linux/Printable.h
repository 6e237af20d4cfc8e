// Printable, an object that prints itself, for code that includes its header by name.
#include "Arduino.h"
