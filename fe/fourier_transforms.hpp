// Fast Fourier transforms in single precision, Fourier coefficients of a
// sampled function, the Duhamel integral of a damped oscillator, and the
// error function with an approximate inverse.
#pragma once

#include "kernel/array.hpp"

#include <complex>
#include <cstdint>

namespace voran {

// In-place discrete Fourier transform of n = 2^m values (m <= 20):
// s = -1 gives X(k) = sum x(j) exp(-2 pi i jk/n); s = +1 the inverse, divided
// by n.  More than 2^20 points stops with "CFFT : trop de points".
void cfft(FView<std::complex<float>> x, int32_t n, int32_t s);
// Transform of n real values through one of n/2 complex values; x receives
// the packed spectrum F(0), F(n/2), Re F(1), Im F(1), ...
void rfft(FView<float> x, FView<std::complex<float>> c, int32_t n, int32_t s);
// Moves every value one place towards the end, the last to the front.
void permud(FView<float> x, int32_t n);
// Fourier coefficients a(1..nh), b(1..nh) of n samples over the period p, the
// first at x0: f = a(1) + sum_t a(t+1) cos(t theta) + b(t+1) sin(t theta).
// ierr = 1 (a, b untouched) when nh > n/2.
void coefab(FView<float> x, FView<std::complex<float>> c, double p, double x0, int32_t n, FView<double> a,
            FView<double> b, int32_t nh, int32_t &ierr);
// Displacement u(1..n) at times 0, dt, ... of a damped oscillator (damping
// ratio xi < 1, circular frequency omega) under the load per unit mass p, by
// the Duhamel integral with Simpson's rule on each step; umax = max |u|.
void duham(double u0, double v0, FView<double> p, int32_t n, double xi, double dt, double omega, FView<double> u,
           double &umax);
// The error function by Chebyshev series (error below 1e-15).
double erf(double x);
// Approximate inverse of erf on [0, 1] (|erf(result) - x| < 3.2e-4); any
// other argument stops with "Argument illegal dans INVERF".
double inverf(double x);

} // namespace voran
