#include "social/News.h"

void social_News::refresh() {}

social_News__ref social_News::instance;

social_News::social_News() : velmarch_PlainScreen(lang_String::literal(u"News")) {}

social_News* social_News::getInstance() {
  if (!instance) instance = new social_News();
  return instance.get();
}
