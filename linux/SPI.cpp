/*
 * Passes each bus call to the backend that is current at that moment, so no backend pointer is
 * kept here. The settings stay in settings_ after endTransaction, where transfer16 reads the bit
 * order and the single-value setters find the other two values to send along.
 */
#include "SPI.h"

#include "Backend.h"

SPIClass SPI;

void SPIClass::begin() {
    norv::backend().spiBegin();
}

void SPIClass::end() {
    norv::backend().spiEnd();
}

void SPIClass::beginTransaction(SPISettings settings) {
    settings_ = settings;
    norv::backend().spiBeginTransaction(settings.clock, settings.bitOrder, settings.dataMode);
}

void SPIClass::endTransaction() {
    norv::backend().spiEndTransaction();
}

uint8_t SPIClass::transfer(uint8_t data) {
    return norv::backend().spiTransfer(data);
}

uint16_t SPIClass::transfer16(uint16_t data) {
    const auto high = static_cast<uint8_t>(data >> 8);
    const auto low = static_cast<uint8_t>(data & 0xFF);
    // The first byte is kept in a variable because the operands of | have no set order of
    // evaluation. With LSBFIRST, 0x1234 goes out as 0x34, then 0x12.
    if (settings_.bitOrder == LSBFIRST) {
        const uint8_t first = transfer(low);
        return static_cast<uint16_t>(transfer(high) << 8 | first);
    }
    const uint8_t first = transfer(high);
    return static_cast<uint16_t>(first << 8 | transfer(low));
}

void SPIClass::transfer(void* buffer, size_t count) {
    norv::backend().spiTransferBytes(static_cast<uint8_t*>(buffer), count);
}

void SPIClass::setBitOrder(uint8_t bitOrder) {
    settings_.bitOrder = bitOrder;
    norv::backend().spiBeginTransaction(settings_.clock, settings_.bitOrder, settings_.dataMode);
}

void SPIClass::setDataMode(uint8_t dataMode) {
    settings_.dataMode = dataMode;
    norv::backend().spiBeginTransaction(settings_.clock, settings_.bitOrder, settings_.dataMode);
}

void SPIClass::setClockDivider(uint8_t divider) {
    // The divider's bits as a board's control and status registers take them: bit 2 doubles
    // the speed, bits 0 and 1 choose 4, 16, 64 or 128.
    static const uint8_t shifts[4] = {2, 4, 6, 7};
    // SPI_CLOCK_DIV8 is 5: index 1 gives 4, bit 2 takes off 1, and 16000000 >> 3 is 2 MHz.
    const uint8_t shift = static_cast<uint8_t>(shifts[divider & 3] - ((divider & 4) != 0 ? 1 : 0));
    settings_.clock = uint32_t{16000000} >> shift;
    norv::backend().spiBeginTransaction(settings_.clock, settings_.bitOrder, settings_.dataMode);
}
