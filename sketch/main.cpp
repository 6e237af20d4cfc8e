// The program of every sketch on the host: the sketch supplies setup() and loop().
#include "Runner.h"

void setup();
void loop();

int main(int argc, char** argv) {
    return norv::sketch::run(argc, argv, setup, loop);
}
