/*
 * Reads a page of paragraphs and links from the data file and shows it as a column of text with
 * one touchable row per link. Reading fills the arrays, buildContent turns them into widgets, and
 * a press comes back through handleEvent as a widget id that leads to the link's target. The
 * latest page read is kept in a shared instance. The page steps are separate methods, so a derived
 * page can reuse them with its own buttons.
 */
#include "social/About.h"

#include "framework/core/Base.h"
#include "framework/text/FontManager.h"
#include "framework/ui/ImageWidget.h"
#include "framework/ui/StackLayout.h"
#include "framework/util/StringUtils.h"
#include "native/Services.h"
#include "runtime/IllegalStateException.h"
#include "social/C.h"

social_About__ref social_About::instance;

void social_About::read(kivo_Resource* reader) {
  // The object being read takes the place of any earlier page, including one made by getInstance.
  instance = this;
  heading = ABOUT;
  readPage(reader);
}

void social_About::readPage(kivo_Resource* reader) {
  paragraphs = kivo_Base::localizeText(reader->readStringArray());
  const int32_t n = reader->readShort();
  // Refused before the count is used as an array length.
  if (n < 0) kv_throw<lang_IllegalStateException>(std::string_view("a page with a negative link count"));
  linkLabels = Array<lang_String__ref>::make(n);
  linkTargets = Array<lang_String__ref>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    // Label and target alternate in the record, so both must be read in this order on each round,
    // even if one were not needed.
    lang_String__ref label = reader->readUTF();
    (*linkLabels)[i] = kivo_Base::localize(label.get());
    (*linkTargets)[i] = reader->readUTF();
  }
}

social_About* social_About::getInstance() {
  // Without a page read, the arrays stay null; buildContent and openLink test for that.
  if (!instance) {
    instance = new social_About();
    instance->heading = ABOUT;
  }
  return instance.get();
}

namespace {

lang_String__ref wrapped(const kivo_Font__ref& font, lang_String* text, int32_t width) {
  // Wrapping needs a font to measure with; without one the text stays as it is, and null text
  // gives a null handle.
  return font && text ? font->wrapText(text, width) : lang_String__ref(text);
}

}  // namespace

void social_About::buildContent(kivo_ui_Screen*, kivo_ui_Composite* parent) {
  placeInset(parent, 128, percentOfCanvasWidth(5));
  parent->setLayout(new kivo_ui_StackLayout(40, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  kivo_ui_LayoutData__ref rowData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::CENTER);
  kivo_ui_LayoutData__ref iconData = cachedLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::TOP);
  kivo_ui_LayoutData__ref labelData = cachedLayoutData(kivo_ui_LayoutData::LEFT, kivo_ui_LayoutData::BOTTOM);
  if (heading) {
    addTextWidget(parent, kivo_Base::localize(heading.get()), kivo_FontManager::getFont(social_C::ABOUT_FONT_H), HEADING_COLOR,
                  rowData);
  }
  // Taken after placeInset has placed the parent, because paragraphs and link labels are wrapped
  // to this width.
  const int32_t w = parent->getWidth();
  kivo_Font__ref font = kivo_FontManager::getFont(social_C::ABOUT_FONT_P);
  for (int32_t i = 0; paragraphs && i < paragraphs->length; ++i) {
    lang_String* p = (*paragraphs)[i].get();
    if (kivo_util_StringUtils::isBlank(p)) continue;
    addTextWidget(parent, wrapped(font, p, w), font, PARAGRAPH_COLOR, rowData);
  }
  kivo_Image__ref icon = menuImage(LINK_MARKER);
  // Targets decide the number of rows; a link with no label still gets its row.
  const int32_t links = linkTargets ? linkTargets->length : 0;
  for (int32_t i = 0; i < links; ++i) {
    kivo_ui_Item__ref item = new kivo_ui_Item();
    item->setLayout(new kivo_ui_StackLayout(8, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION));
    // The id carries both index and kind: link 3 gets 3 * 256 + 2 = 770, and handlePageEvent gets
    // 3 back from 770 >> 8.
    item->setId(widgetId(KIND_LINK, i));
    item->setLayoutData(rowData);
    parent->addChild(item);
    lang_String* label = linkLabels && i < linkLabels->length ? (*linkLabels)[i].get() : nullptr;
    addTextWidget(item.get(), wrapped(font, label, w), font, LINK_COLOR, labelData);
    if (icon) {
      kivo_ui_ImageWidget__ref marker = new kivo_ui_ImageWidget(icon);
      marker->setColor(-1);
      marker->setLayoutData(iconData);
      item->addChild(marker);
    }
    // The row listens, not its label or marker, since the row is what carries the link's id.
    item->addListener(this);
  }
}

void social_About::buildOverlay(kivo_ui_Screen* screen, kivo_ui_Composite*) {
  addBack(screen, KIND_BACK);
}

void social_About::openLink(int32_t index) {
  // Covers a page without links as well as an index past the end.
  if (!linkTargets || index < 0 || index >= linkTargets->length) return;
  native_navigator_invoke((*linkTargets)[index].get());
}

bool social_About::handlePageEvent(int32_t id) {
  switch (kindOf(id)) {
    case KIND_BACK: onBack(); return true;
    case KIND_LINK:
      playClickSound();
      openLink(id >> 8);
      return true;
    default: return false;
  }
}

void social_About::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  const int32_t id = sourceId(source);
  // A negative id belongs to no button or link and is dropped before it is split into kind and
  // index.
  if (id >= 0) handlePageEvent(id);
}
