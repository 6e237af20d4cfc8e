# Step response of the closed loop for three gain sets, side by side: the plant's position
# against the set point (top) and the controller's output (bottom).
# Run by plot.sh, which sets `dir` (the three traces) and `out` (the PNG).
set terminal pngcairo size 1500,760 font "DejaVu Sans,11" linewidth 1.5
set output out
set datafile separator ","
set key top right
set grid
set xrange [0:10]

panels = "p pi pid"
titles = "'P only (kp 1): swings for ever' 'PI (kp 1, ki 0.5): the integral adds lag, the swing grows' 'PID (kp 1, ki 0.5, kd 0.9, the check): damped, settles'"
file(i) = sprintf("%s/%s.csv", dir, word(panels, i))

set multiplot layout 2,3 title "Step to set point 30, 10 ms steps: each output adds to the plant's speed, which moves it against a pull of 9.8" font ",13"
do for [i=1:3] {
    set title word(titles, i)
    set xlabel ""
    set ylabel "measurement"
    set yrange [*:*]
    plot file(i) using ($1/1000):2 skip 1 with lines dashtype 2 linecolor "gray40" title "set point", \
         ""      using ($1/1000):3 skip 1 with lines linecolor "dark-blue" title "measurement"
}
do for [i=1:3] {
    set title ""
    set xlabel "time (s)"
    set ylabel "output"
    # The derivative term answers the step with a kick of some 2700 in the first 10 ms; the
    # range is clipped so the rest of the output stays visible.
    set yrange [-300:300]
    if (i == 3) {
        set label 1 "off scale: +2730 and -2445\nin the first 20 ms" at 0.4,-200
    }
    plot file(i) using ($1/1000):4 skip 1 with lines linecolor "dark-red" title "output"
}
unset multiplot
unset label 1
