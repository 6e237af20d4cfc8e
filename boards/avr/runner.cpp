// Runs an ATmega328P program on the simulator and hands its result to the shell: bytes the
// program writes to GPIOR0 go to standard output, the byte it writes to GPIOR1 becomes the exit
// status. The program ends by sleeping with interrupts off; a crash, a run past the cycle limit
// or an end without a status fails with 3, bad arguments with 2.
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>
#include <stdio.h>

namespace {

const avr_io_addr_t kGpior0 = 0x3e;
const avr_io_addr_t kGpior1 = 0x4a;
const uint32_t kFrequency = 16000000;
// One minute of simulated time: far more than any board program needs.
const avr_cycle_count_t kCycleLimit = 60ULL * kFrequency;

void onText(avr_t*, avr_io_addr_t, uint8_t value, void*) {
    putchar(value);
}

void onStatus(avr_t*, avr_io_addr_t, uint8_t value, void* status) {
    *static_cast<int*>(status) = value;
}

}  // namespace

// The simulator library keeps the firmware image it reads until the process ends and offers no
// call to free it; tell the leak checker of a sanitized build that this is expected.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the checker's hook
extern "C" const char* __lsan_default_suppressions() {
    return "leak:elf_read_firmware\n";
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PROGRAM.elf\n", argv[0]);
        return 2;
    }
    elf_firmware_t firmware{};
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    avr_t* avr = avr_make_mcu_by_name("atmega328p");
    if (avr == nullptr || avr_init(avr) != 0) {
        fprintf(stderr, "cannot make an atmega328p\n");
        return 2;
    }
    avr_load_firmware(avr, &firmware);
    avr->frequency = kFrequency;
    avr->log = LOG_ERROR;

    int status = -1;
    avr_register_io_write(avr, kGpior0, onText, nullptr);
    avr_register_io_write(avr, kGpior1, onStatus, &status);
    int state = cpu_Running;
    while (state != cpu_Done && state != cpu_Crashed && avr->cycle < kCycleLimit) {
        state = avr_run(avr);
    }
    fflush(stdout);
    fprintf(stderr, "simulated %llu cycles\n", static_cast<unsigned long long>(avr->cycle));
    if (state != cpu_Done || status < 0) {
        fprintf(stderr, "%s\n",
                state == cpu_Crashed ? "program crashed"
                : state != cpu_Done  ? "cycle limit reached"
                                     : "program ended without a status");
        return 3;
    }
    return status;
}
