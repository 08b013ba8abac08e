#include "social/About.h"

social_About__ref social_About::instance;

social_About::social_About() : velmarch_PlainScreen(lang_String::literal(u"About")) {}

social_About* social_About::getInstance() {
  if (!instance) instance = new social_About();
  return instance.get();
}
