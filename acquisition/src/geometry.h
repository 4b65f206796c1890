// Points, matrices and boxes of PDF user space (y upwards), as the content interpreter places
// text and paint on a page.
#pragma once

#include <algorithm>
#include <cmath>

namespace tallyvale {

// The affine matrix [a b c d e f] of PDF: a point (x, y) goes to (a x + c y + e, b x + d y + f).
struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;
};

struct Point {
  double x = 0;
  double y = 0;
};

// An axis-aligned box; x0 <= x1 and y0 <= y1 when it holds anything.
struct Box {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

// `first` applied, then `then`: the order in which PDF concatenates (cm puts the new matrix first).
inline Matrix multiply(const Matrix& first, const Matrix& then) {
  return Matrix{.a = first.a * then.a + first.b * then.c,
                .b = first.a * then.b + first.b * then.d,
                .c = first.c * then.a + first.d * then.c,
                .d = first.c * then.b + first.d * then.d,
                .e = first.e * then.a + first.f * then.c + then.e,
                .f = first.e * then.b + first.f * then.d + then.f};
}

inline Point apply(const Matrix& m, double x, double y) {
  return Point{.x = m.a * x + m.c * y + m.e, .y = m.b * x + m.d * y + m.f};
}

// The lengths of the images of the unit vectors: how much the matrix stretches x and y.
inline double x_scale(const Matrix& m) {
  return std::hypot(m.a, m.b);
}
inline double y_scale(const Matrix& m) {
  return std::hypot(m.c, m.d);
}

inline Box box_of(double x0, double y0, double x1, double y1) {
  return Box{.x0 = std::min(x0, x1),
             .y0 = std::min(y0, y1),
             .x1 = std::max(x0, x1),
             .y1 = std::max(y0, y1)};
}

// The box around the image of `box`.
inline Box transform(const Matrix& m, const Box& box) {
  const Point p[4] = {apply(m, box.x0, box.y0), apply(m, box.x1, box.y0), apply(m, box.x0, box.y1),
                      apply(m, box.x1, box.y1)};
  Box out{.x0 = p[0].x, .y0 = p[0].y, .x1 = p[0].x, .y1 = p[0].y};
  for (const Point& q : p) {
    out.x0 = std::min(out.x0, q.x);
    out.y0 = std::min(out.y0, q.y);
    out.x1 = std::max(out.x1, q.x);
    out.y1 = std::max(out.y1, q.y);
  }
  return out;
}

// True when the image of `box` is exactly its bounding box: no rotation other than by quarter
// turns, and no shear.
inline bool keeps_rectangles(const Matrix& m) {
  return (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
}

inline bool is_finite(const Box& box) {
  return std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
         std::isfinite(box.y1);
}

// True when the boxes share more than an edge.
inline bool meets(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

inline bool contains(const Box& outer, const Box& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

inline Box intersection(const Box& a, const Box& b) {
  return Box{.x0 = std::max(a.x0, b.x0),
             .y0 = std::max(a.y0, b.y0),
             .x1 = std::min(a.x1, b.x1),
             .y1 = std::min(a.y1, b.y1)};
}

inline double area(const Box& box) {
  return std::max(0.0, box.x1 - box.x0) * std::max(0.0, box.y1 - box.y0);
}

}  // namespace tallyvale
