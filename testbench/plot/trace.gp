# The StepResponse sketch on the test bench, from its recorded trace (plot.sh prepares the two
# curves): above, the temperature the sketch read on A0; below, the duty it wrote to pin 9.
set terminal pngcairo size 1200,700 font "DejaVu Sans,11"
set output out
set multiplot layout 2,1 title "StepResponse on the test bench: a heater model behind A0 and pin 9"
set grid
set xrange [0:10.5]
set ylabel "A0 as read (degrees)"
set yrange [0:45]
set key right bottom
plot dir."/bench-a0.dat" using 1:2 with lines lw 2 title "measurement", \
     30 with lines dt 2 lc rgb "gray40" title "set point"
set xlabel "board time (s)"
set ylabel "pin 9 duty (0..255)"
set yrange [0:265]
set key right top
plot dir."/bench-pwm9.dat" using 1:2 with steps lw 1 title "analogWrite"
unset multiplot
