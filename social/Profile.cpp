#include "social/Profile.h"

social_Profile__ref social_Profile::instance;

social_Profile::social_Profile() : velmarch_PlainScreen(lang_String::literal(u"Profile")) {}

social_Profile* social_Profile::getInstance() {
  if (!instance) instance = new social_Profile();
  return instance.get();
}
