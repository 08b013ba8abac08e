/*
 * Throws runtime exceptions as pointers and checks which handler types accept them, what text and
 * cause they carry, and that unwinding releases the handles held between throw and handler.
 */
#include <gtest/gtest.h>

#include "support/Expect.h"

// caughtAs<> is instantiated with Caught = lang_Throwable, which makes its fallback handler redundant.
#pragma GCC diagnostic ignored "-Wexceptions"

namespace {

// True only when the Caught handler takes the exception and its class is still exactly Thrown. A
// thrown lang_IllegalStateException with Caught = lang_IllegalArgumentException lands in the
// second handler and gives false. Both handlers wrap the pointer in a handle, which drops the
// object on the way out.
template <class Thrown, class Caught>
bool caughtAs() {
  try {
    kv_throw<Thrown>(std::string_view("m"));
  } catch (Caught* e) {
    Ref<Caught> guard(e);
    return guard->getClass() == Thrown::classObject();
  } catch (lang_Throwable* e) {
    Ref<lang_Throwable> guard(e);
  }
  return false;
}

TEST(ExceptionTest, CaughtByBaseClassWithoutLeaks) {
  EXPECT_TRUE((caughtAs<lang_NumberFormatException, lang_IllegalArgumentException>()));
  EXPECT_TRUE((caughtAs<lang_NumberFormatException, lang_RuntimeException>()));
  EXPECT_TRUE((caughtAs<lang_IndexOutOfBoundsException, lang_RuntimeException>()));
  EXPECT_TRUE((caughtAs<lang_IllegalStateException, lang_Exception>()));
  EXPECT_TRUE((caughtAs<lang_ArithmeticException, lang_Throwable>()));
  EXPECT_TRUE((caughtAs<lang_RuntimeException, lang_Object>()));
  // Siblings do not catch each other.
  EXPECT_FALSE((caughtAs<lang_IllegalStateException, lang_IllegalArgumentException>()));
  EXPECT_FALSE((caughtAs<lang_Exception, lang_RuntimeException>()));
}

TEST(ExceptionTest, MessageCauseAndTextForm) {
  lang_Throwable__ref cause = new lang_IllegalStateException(std::string_view("inner"));
  Ref<lang_RuntimeException> e = new lang_RuntimeException(S("outer"), cause);
  EXPECT_TRUE(e->getMessage()->equalsAscii("outer"));
  EXPECT_EQ(e->getCause(), cause.get());
  EXPECT_EQ(e->toString()->toUtf8(), "lang_RuntimeException: outer");
  // With no message the text form is the class name alone, without the colon.
  EXPECT_EQ(lang_Throwable__ref(new lang_ArithmeticException())->toString()->toUtf8(), "lang_ArithmeticException");
  EXPECT_EQ(e->getCause()->toString()->toUtf8(), "lang_IllegalStateException: inner");
}

TEST(ExceptionTest, UnwindingReleasesHandlesOnTheWay) {
  // Static because member functions of a local class cannot use the enclosing function's automatic
  // variables.
  static int live = 0;
  struct Tracked : lang_Object {
    Tracked() { ++live; }
    ~Tracked() override { --live; }
  };
  auto thrower = [] {
    Ref<Tracked> held = new Tracked();
    kv_throw<lang_IllegalArgumentException>(std::string_view("bad"));
  };
  KV_EXPECT_THROW(thrower(), lang_IllegalArgumentException);
  EXPECT_EQ(live, 0);
}

}  // namespace
