/*
 * Holds the class object, which is made on the first call.
 */
#include "framework/util/IntersectionUtils.h"

lang_Class* kivo_util_IntersectionUtils::classObject() {
  static lang_Class c("kivo_util_IntersectionUtils", lang_Object::classObject());
  return &c;
}
