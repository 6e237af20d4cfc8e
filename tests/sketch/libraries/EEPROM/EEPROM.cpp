#error "This copy needs the chip's registers."
