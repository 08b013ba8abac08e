#include "game/app/Main.h"

#include <cstdio>
#include <string>

#include "framework/assets/Assets.h"
#include "framework/core/Platform.h"
#include "framework/gfx/Graphics2D.h"
#include "framework/iap/Inventory.h"
#include "framework/math/Curve.h"
#include "framework/net/image/ImageCache.h"
#include "framework/text/BitmapFont.h"
#include "framework/text/FontManager.h"
#include "framework/text/SystemFont.h"
#include "game/app/Options.h"
#include "game/app/Pause.h"
#include "game/app/Start.h"
#include "game/app/Startup.h"
#include "game/app/Title.h"
#include "game/model/ModelFactory.h"
#include "game/play/PlayDatums.h"
#include "game/play/Utils.h"
#include "game/screens/Duel.h"
#include "game/screens/Game.h"
#include "game/screens/MenuActivity.h"
#include "game/screens/Story.h"
#include "game/screens/Tutorial.h"
#include "native/Settings.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IllegalStateException.h"
#include "social/About.h"
#include "social/AgeGate.h"
#include "social/FacebookPost.h"
#include "social/Gallery.h"
#include "social/SocialActivity.h"
#include "social/service/SocialService.h"

velmarch_Main* velmarch_Main::instance = nullptr;
velmarch_Storage__ref velmarch_Main::storage;
bool velmarch_Main::loaded = false;

namespace {

const lang_String__ref UNKNOWN_CLASS = lang_String::literal(u"no datum class has the identifier ");
// The game's identity as the web service knows it: its name, title, version and platform.
const lang_String__ref CLIENT_ID = lang_String::literal(u"velmarch");
const lang_String__ref CLIENT_TITLE = lang_String::literal(u"Velmarch");
const lang_String__ref CLIENT_VERSION = lang_String::literal(u"1.0");
const lang_String__ref CLIENT_PLATFORM = lang_String::literal(u"linux");

constexpr int32_t SAVE_CAPACITY = 1024;
constexpr int32_t PROGRESS_SLOT = 1;
constexpr int32_t SOCIAL_SLOT = 3;
// Back links are followed no further at exit (a loop of them ends there).
constexpr int32_t OPEN_SCREENS_LIMIT = 64;

[[noreturn]] void unknownClass(int32_t classId) {
  kv_throw<lang_IllegalArgumentException>(std::string_view(UNKNOWN_CLASS->toUtf8() + std::to_string(classId)));
}

// A social screen declared in the data file becomes that screen's one object.
template <class T>
kivo_Datum__ref adoptScreen() {
  Ref<T> made = new T();
  if (!T::instance) T::instance = made;
  return made;
}

template <class T>
Ref<T> datumOf(int32_t index, const char* what) {
  Ref<T> found = kv_cast<T>(kivo_Datum::get(index));
  if (!found) kv_throw<lang_IllegalStateException>(std::string_view("datum " + std::to_string(index) + " is not " + what));
  return found;
}

// The slot's body, or null when it is missing, damaged or cannot be read; a slot that is there
// but cannot be used is set aside.
kivo_util_ByteArrayBuffer* readSlot(velmarch_Storage* storage, int32_t slot) {
  kivo_util_ByteArrayBuffer* in = nullptr;
  try {
    in = storage->read(slot);
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    storage->version = 0;
    storage->problem = "cannot be read";
  }
  if (!in && storage->version == 0) storage->setAside(slot, storage->problem);
  return in;
}

// Writes the slot from what fill puts in the body; a body that does not fit, or a file that
// cannot be written, keeps the slot's previous file and is reported.
template <class F>
void writeSlot(velmarch_Storage* storage, int32_t slot, F fill) {
  try {
    fill(storage->begin());
    storage->commit(slot);
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    std::fprintf(stderr, "save slot %d not written: %s\n", slot, e->toString()->toUtf8().c_str());
  }
}

// Slot 1's body after its version byte: volumes, flags, then the story's block.
void applyProgress(int32_t version, kivo_util_ByteArrayBuffer* in) {
  velmarch_Story* story = velmarch_Story::instance.get();
  if (version == 0) {
    // The old layout is the progress byte alone; it must name a region of the story.
    const int32_t regions = story->scores ? story->scores->length : 0;
    const int32_t progress = in->getLimit() - in->getPosition() == 1 ? (*in->getArray())[in->getPosition()] : -1;
    velmarch_GameShell::flags = -1;
    if (progress < 0 || progress >= regions) {
      kv_throw<lang_IllegalStateException>(std::string_view("does not fit the story"));
    }
    story->readState(0, in);
    return;
  }
  const int32_t music = static_cast<int8_t>(in->readByte());
  const int32_t effects = static_cast<int8_t>(in->readByte());
  kivo_Platform::setVolume(0, music);
  kivo_Platform::setVolume(1, effects);
  int32_t flags = static_cast<int8_t>(in->readByte());
  // Saves before version 3 kept the on/off option inverted.
  if (version <= 2) flags ^= velmarch_GameShell::OPTION_SWITCH;
  velmarch_GameShell::flags = flags;
  story->readState(version, in);
}

}  // namespace

kivo_Datum__ref velmarch_Main::createDatum(int32_t classId) {
  switch (classId) {
    case kivo_Curve::CLASS_ID: return new kivo_Curve();
    case kivo_Font::BITMAP_FONT_ID: return new kivo_BitmapFont();
    case kivo_Font::SYSTEM_FONT_ID: return new kivo_SystemFont();
    case kivo_FontManager::CLASS_ID: return new kivo_FontManager();
    case kivo_iap_Inventory::CLASS_ID: return kivo_iap_Inventory::create();
    // The social screens declared in the data file.
    case social_About::CLASS_ID: return adoptScreen<social_About>();
    case social_AgeGate::CLASS_ID: return adoptScreen<social_AgeGate>();
    case social_FacebookPost::CLASS_ID: return new social_FacebookPost();
    case social_Gallery::CLASS_ID: return new social_Gallery();  // instance: the last with a card
    // The play screen's data classes.
    case velmarch_Tutorial::CLASS_ID: return new velmarch_Tutorial();
    case velmarch_Duel::CLASS_ID: return new velmarch_Duel();
    case velmarch_Story::CLASS_ID: return new velmarch_Story();
    default: break;
  }
  // The model's classes (21 to 25), then the play library's (26, 27, 29, 31, 32, 33), each
  // table naming its own.
  if (kivo_Datum__ref made = velmarch_ModelFactory::create(classId)) return made;
  if (kivo_Datum__ref made = velmarch_PlayDatums::create(classId)) return made;
  unknownClass(classId);
}

void velmarch_Main::onCreate() {
  instance = this;
  // The matchmaking client names the game by its title and platform.
  setIdentity(CLIENT_TITLE.get(), CLIENT_PLATFORM.get(), CLIENT_VERSION.get());
  storage = new velmarch_Storage(SAVE_CAPACITY);
  fitCanvasToHeight(960, 1024, 0);
  kivo_util_Assets::load();
  velmarch_Utils::setup();
  if (kivo_Graphics2D::instance) kivo_Graphics2D::instance->setBlend(3);
  velmarch_Startup__ref startup = new velmarch_Startup();
  startup->onEnter();
  setCurrentActivity(startup.get());
}

velmarch_Main::~velmarch_Main() {
  if (instance == this) instance = nullptr;
  // The screens and the data go with the application, while the libraries they reach are loaded.
  // Their trees hold them (each button listens with its screen), so those go first.
  for (kivo_Activity* screen :
       {static_cast<kivo_Activity*>(velmarch_Title::instance), static_cast<kivo_Activity*>(velmarch_Start::instance.get()),
        velmarch_Start::storyPlaceholder.get(), velmarch_Start::duelPlaceholder.get(),
        static_cast<kivo_Activity*>(velmarch_Pause::instance.get()), static_cast<kivo_Activity*>(velmarch_Options::instance.get())}) {
    if (auto* menu = dynamic_cast<velmarch_MenuActivity*>(screen)) menu->dropTree();
  }
  // A screen still open (a name entry, say) and those it returns to: nothing else lets them go.
  kivo_Activity* open = currentScreen();
  for (int32_t i = 0; open && i < OPEN_SCREENS_LIMIT; ++i, open = open->backActivity.get()) {
    if (auto* menu = dynamic_cast<velmarch_MenuActivity*>(open)) menu->dropTree();
  }
  // The screens of the data table (the gallery, the posts).
  if (ArrayRef<kivo_Datum__ref> table = kivo_Datum::table) {
    for (kivo_Datum__ref& datum : *table) {
      if (auto* menu = dynamic_cast<velmarch_MenuActivity*>(datum.get())) menu->dropTree();
    }
  }
  social_SocialActivity::releaseScreens();
  velmarch_Start::instance = nullptr;
  velmarch_Start::storyPlaceholder = nullptr;
  velmarch_Start::duelPlaceholder = nullptr;
  velmarch_Pause::instance = nullptr;
  velmarch_Options::instance = nullptr;
  velmarch_Game::instance = nullptr;
  velmarch_Tutorial::instance = nullptr;
  velmarch_Tutorial::stages = nullptr;
  velmarch_Tutorial::finishActivity = nullptr;
  velmarch_Duel::instance = nullptr;
  velmarch_Story::instance = nullptr;
  velmarch_Story::reportScore = nullptr;
  social_SocialService::shutdown();
  kivo_net_ImageCache::releaseInstance();
  velmarch_MenuActivity::releaseShared();
}

kivo_Activity* velmarch_Main::pauseActivity() { return velmarch_Pause::instance.get(); }

void velmarch_Main::enterThroughAgeGate(kivo_Activity* target) { social_AgeGate::open(target); }

void velmarch_Main::onPause() {
  velmarch_GameShell::onPause();
  saveState();
}

void velmarch_Main::onReturn(int32_t, kivo_Activity*) { velmarch_Utils::playClickSound(); }

void velmarch_Main::writeSavedState() {
  if (!loaded || !storage) return;
  writeSlot(storage.get(), PROGRESS_SLOT, [](kivo_util_ByteArrayBuffer* out) {
    out->writeByte(kivo_Platform::getVolume(0));
    out->writeByte(kivo_Platform::getVolume(1));
    out->writeByte(flags);
    if (velmarch_Story::instance) velmarch_Story::instance->writeState(out);
  });
  if (social_SocialService::instance) {
    writeSlot(storage.get(), SOCIAL_SLOT, [](kivo_util_ByteArrayBuffer* out) { social_SocialService::instance->writeState(out); });
  }
}

void velmarch_Main::startSocialService() {
  try {
    social_SocialService::create(kv_settings::load(), CLIENT_ID.get(), CLIENT_TITLE.get(), CLIENT_VERSION.get(),
                                 CLIENT_PLATFORM.get());
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    std::fprintf(stderr, "the web service is off: %s\n", e->toString()->toUtf8().c_str());
    return;
  }
  velmarch_Story::reportScore = [](int32_t board, int32_t score) {
    if (social_SocialService* service = social_SocialService::instance.get()) service->reportScore(board, score);
  };
  social_SocialService::instance->restoreState(readSlot(storage.get(), SOCIAL_SLOT));
}

void velmarch_Main::loadState() {
  loaded = true;
  velmarch_Story::instance = datumOf<velmarch_Story>(velmarch_Story::DATUM, "the story map");
  // Under the loading picture, so that the map's first entry does not stall on its strip.
  velmarch_Story::instance->loadMapImages();
  velmarch_Duel::instance = kv_cast<velmarch_Duel>(kivo_Datum::get(velmarch_Duel::DATUM));
  if (!storage) storage = new velmarch_Storage(SAVE_CAPACITY);
  startSocialService();
  kivo_util_ByteArrayBuffer* in = readSlot(storage.get(), PROGRESS_SLOT);
  const int32_t version = storage->version;
  if (in && version > velmarch_Storage::FORMAT_VERSION) {
    storage->setAside(PROGRESS_SLOT, "is of a newer format (" + std::to_string(version) + ")");
    in = nullptr;
  }
  if (!in) {
    flags = -1;
    return;
  }
  try {
    applyProgress(version, in);
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    velmarch_Story::instance->reset();
    lang_String* why = e->getMessage();
    storage->setAside(PROGRESS_SLOT, why && version == 0 ? "is of the old layout but " + why->toUtf8() : std::string("is damaged"));
  }
}
