# Install and export rules: `cmake --install` lays out the headers, the libraries and a package
# configuration, so another project writes find_package(norv CONFIG REQUIRED) and links
# norv::pid (and norv::host on the host), the same names add_subdirectory gives.
#
# Each header gets a directory of its own. The emulation's Arduino.h must never shadow a board's
# own header, so only a consumer that links norv::host sees it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NORV_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/norv")

# A board build has no emulation: it installs the controller's header and interface alone.
get_target_property(norv_pid_type norv_pid TYPE)
if(norv_pid_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(norv_pid INTERFACE
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/norv/pid>)
else()
    target_include_directories(norv_pid PUBLIC
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/norv/pid>)
endif()
set_target_properties(norv_pid PROPERTIES EXPORT_NAME pid)
install(FILES norv.h PID.h Controller.h FixedController.h Autotune.h DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/pid")
set(norv_installed norv_pid)
if(TARGET norv_host)
    target_include_directories(norv_host PUBLIC
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/norv/host>)
    set_target_properties(norv_host PROPERTIES EXPORT_NAME host)
    install(FILES linux/Arduino.h linux/Backend.h linux/Arithmetic.h linux/Clock.h
        linux/Conversions.h linux/Pins.h linux/Print.h linux/Printable.h linux/Stream.h
        linux/binary.h linux/pgmspace.h linux/WString.h linux/EEPROM.h linux/CString.h
        linux/Servo.h linux/IPAddress.h linux/Client.h linux/Server.h linux/Udp.h
        linux/SerialEvent.h linux/SPI.h linux/Wire.h linux/Halted.h linux/Tone.h
        linux/Cycles.h linux/Ports.h linux/SoftwareSerial.h linux/Stepper.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/host")
    install(FILES linux/avr/pgmspace.h DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/host/avr")
    install(FILES linux/boards/host.h linux/boards/atmega328p.h linux/boards/atmega2560.h
        linux/boards/runtime.h DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/host/boards")
    list(APPEND norv_installed norv_host)
endif()
# The test bench, which the sketch runner uses and tests may use directly.
set(NORV_PACKAGE_DEPENDENCIES "")
if(TARGET norv_testbench)
    # Its pictures are written through libpng.
    set(NORV_PACKAGE_DEPENDENCIES "find_dependency(PNG)")
    target_include_directories(norv_testbench PUBLIC
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench>)
    set_target_properties(norv_testbench PROPERTIES EXPORT_NAME testbench)
    install(FILES testbench/Bench.h testbench/BenchTest.h testbench/Bus.h testbench/Export.h
        testbench/Guard.h testbench/Isolation.h testbench/Output.h testbench/Pin.h testbench/SerialPort.h
        testbench/SketchTest.h testbench/Time.h testbench/Trace.h testbench/Watchdog.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench")
    install(FILES testbench/devices/CharacterLcd.h testbench/devices/I2cEeprom.h
        testbench/devices/PortExpander.h testbench/devices/TemperatureSensor.h
        testbench/devices/ThermocoupleConverter.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench/devices")
    install(FILES testbench/pictures/Image.h testbench/pictures/CharacterRom.h
        testbench/pictures/LcdPicture.h testbench/pictures/Colours.h testbench/pictures/Indicators.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench/pictures")
    install(FILES testbench/page/Page.h testbench/page/Assets.h testbench/page/Displays.h testbench/page/FailurePictures.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench/page")
    # Beside the bench's headers, as the build's include path has them: #include "Network.h".
    install(FILES testbench/network/Network.h testbench/network/Link.h testbench/network/Shared.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench")
    set_target_properties(norv_testbench_startup PROPERTIES EXPORT_NAME testbench_startup)
    # The main of sketch-test programs, compiled into each against the consumer's GoogleTest.
    set_target_properties(norv_sketch_test PROPERTIES EXPORT_NAME sketch_test)
    install(FILES testbench/SketchTestMain.cpp DESTINATION "${CMAKE_INSTALL_DATADIR}/norv")
    list(APPEND norv_installed norv_testbench norv_testbench_startup norv_sketch_test trace2html)
endif()
# Circuits and scenarios on the bench.
if(TARGET norv_circuit)
    set_target_properties(norv_circuit PROPERTIES EXPORT_NAME circuit)
    install(FILES testbench/circuit/Circuit.h testbench/circuit/Document.h
        testbench/circuit/Nets.h testbench/circuit/Scenario.h testbench/circuit/ScenarioTest.h
        testbench/circuit/Split.h testbench/circuit/CircuitNetwork.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench/circuit")
    install(FILES testbench/page/CircuitPictures.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench/page")
    install(FILES testbench/parts/Part.h testbench/parts/Registry.h testbench/parts/Board.h
        testbench/parts/Passives.h testbench/parts/Switches.h testbench/parts/Indicators.h
        testbench/parts/Potentiometer.h testbench/parts/CharacterDisplays.h
        testbench/parts/Sensors.h testbench/parts/Lights.h testbench/parts/AnalogSensors.h
        testbench/parts/ShiftRegisters.h testbench/parts/BusParts.h testbench/parts/Oled.h
        testbench/parts/Tm1637Display.h testbench/parts/DotMatrix.h
        testbench/parts/RealTimeClock.h testbench/parts/I2cSensors.h
        testbench/parts/OneWireThermometer.h testbench/parts/LoadCell.h testbench/parts/Steppers.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/norv/testbench/parts")
    list(APPEND norv_installed norv_circuit)
endif()
# The sketch runner, the .ino converter (an imported executable to consumers) and
# norv_add_sketch, which the package configuration includes.
if(TARGET norv_sketch)
    set_target_properties(norv_sketch PROPERTIES EXPORT_NAME sketch)
    set_target_properties(norv_sketch_runner PROPERTIES EXPORT_NAME sketch_runner)
    set_target_properties(norv_ino2cpp PROPERTIES EXPORT_NAME ino2cpp)
    list(APPEND norv_installed norv_sketch_runner norv_sketch norv_ino2cpp)
    install(FILES cmake/Sketch.cmake DESTINATION "${NORV_INSTALL_CMAKEDIR}" RENAME norvSketch.cmake)
    install(FILES cmake/GoogleTest.cmake DESTINATION "${NORV_INSTALL_CMAKEDIR}"
        RENAME norvGoogleTest.cmake)
endif()
install(TARGETS ${norv_installed} EXPORT norvTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(EXPORT norvTargets NAMESPACE norv:: DESTINATION "${NORV_INSTALL_CMAKEDIR}")

# While the major version is 0, a minor release may break the interface: a request for 0.2
# accepts any 0.2.z and nothing else.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/norvConfigVersion.cmake"
    COMPATIBILITY SameMinorVersion)
# The licence travels with the package: its name in norv_LICENSE, its text installed beside the
# documentation and found through norv_LICENSE_FILE.
set(NORV_LICENSE "MIT")
set(NORV_LICENSE_FILE "${CMAKE_INSTALL_DOCDIR}/LICENSE")
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")
configure_package_config_file(cmake/norvConfig.cmake.in "${PROJECT_BINARY_DIR}/norvConfig.cmake"
    INSTALL_DESTINATION "${NORV_INSTALL_CMAKEDIR}" PATH_VARS NORV_LICENSE_FILE)
install(FILES "${PROJECT_BINARY_DIR}/norvConfig.cmake" "${PROJECT_BINARY_DIR}/norvConfigVersion.cmake"
    DESTINATION "${NORV_INSTALL_CMAKEDIR}")
