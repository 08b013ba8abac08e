// Fixed-point and matrix hot paths: per-vertex sine and cosine, transform and matrix products.
#include <benchmark/benchmark.h>

#include "framework/math/FP.h"
#include "framework/math/Matrix4f.h"
#include "framework/math/Matrix4x.h"
#include "framework/math/Transform2D.h"

namespace {

// Each loop times one fixed-point or matrix operation. Where an operation can take its own output,
// the result goes back in as the next operand, so a pass depends on the one before and cannot be
// computed once and reused. DoNotOptimize keeps results that nothing else reads.
void BM_FixedMulDiv(benchmark::State& state) {
  int32_t a = 123456, b = 98765;
  for (auto _ : state) {
    a = kivo_FP::mul(a, b) + 7;
    // Setting the lowest bit of the divisor keeps it from being zero: an a of 0 divides by 1.
    b = kivo_FP::div(b, a | 1) + 65536;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_FixedMulDiv);

void BM_FixedSinCosCircle(benchmark::State& state) {
  // The vertices of a 64-segment circle, as the 2D drawing code builds them.
  for (auto _ : state) {
    int32_t sum = 0;
    for (int32_t i = 0; i < 64; ++i) {
      // The division comes first, so the step is a whole number and the last vertex lies at 63
      // steps, one short of closing the circle.
      int32_t angle = i * (kivo_FP::TWO_PI / 64);
      sum += kivo_FP::sin(angle) ^ kivo_FP::cos(angle);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_FixedSinCosCircle);

void BM_FixedSqrt(benchmark::State& state) {
  int32_t n = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kivo_FP::sqrt(n));
    n = n * 1103515245 + 12345;
  }
}
BENCHMARK(BM_FixedSqrt);

void BM_Transform2DMultiply(benchmark::State& state) {
  kivo_Transform2D__ref a = new kivo_Transform2D(), b = new kivo_Transform2D();
  a->setRotationScale(kivo_FP::cos(1000), kivo_FP::sin(1000), 70000, 60000);
  b->setTranslation(5 << 16, 7 << 16);
  for (auto _ : state) {
    // b is both operand and destination, so the transform compounds from pass to pass.
    b->multiply(a.get(), b.get());
    benchmark::DoNotOptimize(b->tx);
  }
}
BENCHMARK(BM_Transform2DMultiply);

void BM_Matrix4fMultiply(benchmark::State& state) {
  kivo_math_Matrix4f__ref p = new kivo_math_Matrix4f(), m = new kivo_math_Matrix4f();
  p->setFrustum(-1, 1, -1, 1, 1, 100);
  m->setRotationZ(0.8f, 0.6f);
  for (auto _ : state) {
    m->multiply(p.get(), m.get());
    // The product becomes the next operand, so this element is put back to 1 each time while the
    // other fifteen carry over.
    m->m[15] = 1.0f;
    benchmark::DoNotOptimize(m->m[0]);
  }
}
BENCHMARK(BM_Matrix4fMultiply);

void BM_Matrix4xMultiplyAndConvert(benchmark::State& state) {
  kivo_math_Matrix4x__ref p = new kivo_math_Matrix4x(), v = new kivo_math_Matrix4x(), r = new kivo_math_Matrix4x();
  kivo_math_Matrix4f__ref f = new kivo_math_Matrix4f();
  p->setFrustum(120 << 16, 80 << 16, 160 << 16, 480 << 16);
  v->setRotationY(5000);
  for (auto _ : state) {
    // r is neither operand, so every pass repeats the same product and conversion.
    r->multiply(p.get(), v.get());
    f->setFromFixed(r.get());
    benchmark::DoNotOptimize(f->m[0]);
  }
}
BENCHMARK(BM_Matrix4xMultiplyAndConvert);

}  // namespace
