#pragma once
// The transcendental functions the game's simulation uses, computed the same way in every
// build. The C libraries' own (glibc natively, musl in the browser build) now and then round
// the last bit differently, and one bit is enough for a replay in one build to part from its
// recording in the other. These are built from operations that IEEE 754 rounds exactly
// (+, -, *, /, sqrt, whole-number rounding), so their results are the same bits wherever they
// run. The double versions are good to about one unit in the last place for arguments the
// game meets (angles up to a million radians); the float versions round the double result.

namespace eng::dmath {

double sin(double x);
double cos(double x);
float sin(float x);
float cos(float x);

// The angle of the point (x, y), in (-pi, pi], with the C library's signs for zeros and
// infinities.
double atan2(double y, double x);
float atan2(float y, float x);
// NaN outside [-1, 1].
double asin(double x);
float asin(float x);
double acos(double x);
float acos(float x);

double exp(double x);
float exp(float x);
// 2 to the power x.
double exp2(double x);
float exp2(float x);

// sqrt(x * x + y * y) without overflow or underflow of the squares.
float hypot(float x, float y);

} // namespace eng::dmath
