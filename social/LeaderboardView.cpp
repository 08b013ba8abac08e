/*
 * Turns a leaderboard model into a header of pickers and a scroll of rows, and turns picker taps
 * back into events. setModel has to come before build, since it makes the layout objects that the
 * rows share and build reads the model it keeps. Each picker carries its kind and value packed in
 * its widget id; handleEvent unpacks the id and fires the two parts to the view's listeners, so
 * the view itself stores no choice.
 */
#include "social/LeaderboardView.h"

#include "framework/gfx/Image.h"
#include "framework/ui/OverlayLayout.h"
#include "framework/ui/RulerWidget.h"
#include "framework/ui/Scroll.h"

const lang_String__ref social_LeaderboardView::RANK_SAMPLE = lang_String::literal(u"00000.");

namespace {

const lang_String__ref EMPTY = lang_String::literal(u"");

}  // namespace

void social_LeaderboardView::setModel(const social_LeaderboardModel__ref& m) {
  model = m;
  // The row styles are made once. A later model replaces the old one but keeps the rank width
  // measured with the first model's font.
  if (rowLayout) return;
  rowLayout = new kivo_ui_StackLayout(0, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION);
  rowLayoutData = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::FILL);
  rowLayoutData->setWidth(100, kivo_ui_LayoutData::PERCENT);
  rankLayoutData = new kivo_ui_LayoutData();
  kivo_Font* font = m ? m->rowFont.get() : nullptr;
  // With no font the rank column gets a fixed width of 0, so the first model should already have
  // its row font.
  rankLayoutData->setWidth(font ? font->stringWidth(RANK_SAMPLE.get()) : 0, kivo_ui_LayoutData::FIXED);
  rankLayoutData->horizontalAlignment = kivo_ui_LayoutData::RIGHT;
  nameLayoutData = new kivo_ui_LayoutData();
  nameLayoutData->setWidth(1, kivo_ui_LayoutData::PREFERRED);
  nameLayoutData->horizontalAlignment = kivo_ui_LayoutData::LEFT;
  scoreLayoutData = new kivo_ui_LayoutData();
  scoreLayoutData->horizontalAlignment = kivo_ui_LayoutData::RIGHT;
  nameLayout = new kivo_ui_StackLayout(12, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION);
}

kivo_ui_TextWidget__ref social_LeaderboardView::addText(kivo_ui_Composite* container, lang_String* text,
                                                        const kivo_Font__ref& font, int32_t colour,
                                                        const kivo_ui_LayoutData__ref& layoutData) {
  // Null text, such as an entry without a name or a missing label, is shown as an empty string, so
  // the widget is still there and keeps its place in the row.
  kivo_ui_TextWidget__ref widget = new kivo_ui_TextWidget(text ? lang_String__ref(text) : EMPTY, font);
  widget->setLayoutData(layoutData);
  widget->setColor(colour);
  container->addChild(widget);
  return widget;
}

kivo_ui_TextWidget__ref social_LeaderboardView::addPicker(kivo_ui_Composite* container, int32_t kind, int32_t value,
                                                          lang_String* label, const kivo_Font__ref& font, int32_t colour,
                                                          const kivo_ui_LayoutData__ref& layoutData) {
  kivo_ui_TextWidget__ref picker = addText(container, label, font, colour, layoutData);
  picker->setAnchor(kivo_Image::ANCHOR_HCENTER | kivo_Image::ANCHOR_VCENTER);
  // The low 8 bits hold the kind and the bits above them the value. Kind 2 with value 3 gives 2 |
  // 768 = 770, and handleEvent gets back 770 & 0xFF = 2 and 770 >> 8 = 3. A kind must therefore
  // stay within 0 to 255.
  picker->setId(kind | (value << 8));
  picker->setTouchable(true);
  picker->addListener(this);
  return picker;
}

void social_LeaderboardView::addGroup(kivo_ui_Composite* header, int32_t kind, Array<int32_t>* values,
                                      Array<lang_String__ref>* labels, int32_t current, int32_t alignment,
                                      const kivo_ui_StackLayout__ref& layout) {
  kivo_ui_Composite__ref group = new kivo_ui_Composite();
  for (int32_t i = 0; i < values->length; ++i) {
    const int32_t value = (*values)[i];
    // The label list may be null or shorter than the values; a value without a label gets a picker
    // with empty text that can still be tapped.
    lang_String* label = labels && i < labels->length ? (*labels)[i].get() : nullptr;
    addPicker(group.get(), kind, value, label, model->headerFont,
              value == current ? model->selectedColour : model->unselectedColour, kivo_ui_LayoutData::FILL_BOTH);
  }
  group->setLayout(layout);
  group->setLayoutData(kivo_ui_LayoutData::create(alignment, kivo_ui_LayoutData::FILL));
  header->addChild(group);
}

kivo_ui_Composite__ref social_LeaderboardView::buildHeader() {
  kivo_ui_Composite__ref header = new kivo_ui_Composite();
  header->setLayout(new kivo_ui_OverlayLayout());
  kivo_ui_StackLayout__ref pickers = new kivo_ui_StackLayout(20, kivo_ui_StackLayout::HORIZONTAL_ORIENTATION);
  // A single mode is still shown, so it serves as the header's title, whereas the scopes appear
  // from two upwards because one scope leaves nothing to choose.
  if (model->modes && model->modes->length >= 1) {
    addGroup(header.get(), KIND_MODE, model->modes.get(), model->modeLabels.get(), model->mode, kivo_ui_LayoutData::LEFT,
             pickers);
  }
  if (model->scopes && model->scopes->length >= 2) {
    addGroup(header.get(), KIND_SCOPE, model->scopes.get(), model->scopeLabels.get(), model->scope,
             kivo_ui_LayoutData::RIGHT, pickers);
  }
  kivo_ui_LayoutData__ref data = kivo_ui_LayoutData::create(kivo_ui_LayoutData::FILL, kivo_ui_LayoutData::FILL);
  const int32_t lineHeight = model->headerFont ? model->headerFont->getHeight() : 0;
  // The height follows the header font: a line height of 30 gives 30 + 28 = 58 pixels, and no font
  // leaves the 28.
  data->setHeight(lineHeight + HEADER_EXTRA, kivo_ui_LayoutData::FIXED);
  header->setLayoutData(data);
  return header;
}

void social_LeaderboardView::addRow(kivo_ui_Composite* scroll, social_LeaderboardEntry* entry) {
  const int32_t colour = entry->isPlayer ? model->playerColour : model->rowColour;
  const kivo_Font__ref& font = model->rowFont;
  kivo_ui_Composite__ref row = new kivo_ui_Composite();
  row->setLayout(rowLayout);
  row->setLayoutData(rowLayoutData);
  // Ranks are stored from 0 and shown from 1, so rank 0 reads 1. The sum is done unsigned because
  // adding 1 to the largest int32_t would be undefined in signed arithmetic.
  addText(row.get(), lang_String::valueOf(static_cast<int32_t>(static_cast<uint32_t>(entry->rank) + 1u)).get(), font,
          colour, rankLayoutData);
  kivo_ui_Composite__ref name = new kivo_ui_Composite();
  name->setLayout(nameLayout);
  name->setLayoutData(nameLayoutData);
  addText(name.get(), entry->name.get(), font, colour, kivo_ui_LayoutData::DEFAULT);
  row->addChild(name);
  addText(row.get(), lang_String::valueOf(entry->score).get(), font, colour, scoreLayoutData);
  scroll->addChild(row);
}

void social_LeaderboardView::build(kivo_ui_Composite* content) {
  content->setLayout(new kivo_ui_StackLayout(4, kivo_ui_StackLayout::VERTICAL_ORIENTATION));
  content->addChild(buildHeader());
  kivo_ui_Scroll__ref scroll = new kivo_ui_Scroll();
  content->addChild(scroll);
  Array<social_LeaderboardEntry__ref>* entries = model->entries.get();
  // A null entries array, as before the first page, leaves the scroll empty under the header.
  for (int32_t i = 0; entries && i < entries->length; ++i) {
    social_LeaderboardEntry* entry = (*entries)[i].get();
    // A null entry is passed over together with its ruler, so no doubled line appears.
    if (!entry) continue;
    addRow(scroll.get(), entry);
    kivo_ui_RulerWidget__ref ruler = new kivo_ui_RulerWidget();
    ruler->setColor(RULER_COLOR);
    scroll->addChild(ruler);
  }
}

void social_LeaderboardView::handleEvent(int32_t, lang_Object* source, lang_Object*) {
  auto* picker = dynamic_cast<kivo_ui_Widget*>(source);
  if (!picker) return;
  const int32_t id = picker->getId();
  fireEvent(id & 0xFF, lang_Integer::valueOf(id >> 8).get());
}
