#include "framework/math/Vector3x.h"

bool kivo_math_Vector3x::equals(lang_Object* other) {
  auto* o = dynamic_cast<kivo_math_Vector3x*>(other);
  return o && x == o->x && y == o->y && z == o->z;
}
