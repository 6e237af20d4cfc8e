# One closed-loop scenario: the measurement of both loops against the set point (top) and their
# outputs (bottom). Run by plot.sh, which sets `csv` (the trace), `out` (the PNG), `title` and
# `range`, the output panel's range ("[*:*]" for all of it).
set terminal pngcairo size 1000,700 font "DejaVu Sans,11" linewidth 1.5
set output out
set datafile separator ","
set key top right opaque box
set grid
set multiplot layout 2,1 title title font ",13"
set ylabel "measurement"
plot csv using 1:2 with lines dashtype 2 linecolor "gray40" title columnheader(2), \
     ""  using 1:3 with lines linecolor "dark-red" title columnheader(3), \
     ""  using 1:4 with lines linecolor "dark-blue" title columnheader(4)
set xlabel "time (s)"
set ylabel "output"
set yrange @range
plot csv using 1:5 with lines linecolor "dark-red" title columnheader(5), \
     ""  using 1:6 with lines linecolor "dark-blue" title columnheader(6)
unset multiplot
