/*
 * Talks to the game's web service and to Facebook for one player, and reports to its listeners by
 * events. A web service call goes through send, which signs the parameters and notes the call in
 * inFlight; the HTTP event comes back to handleEvent, and the tag given at the start picks the
 * handler. The Facebook link climbs facebookState from 0 to 3: login done, profile known, link
 * confirmed by the web service. create has to come first, since it sets the shared addresses and
 * keys before the service is set up.
 */
#include "social/service/SocialService.h"

#include <algorithm>
#include <string>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/fb/FacebookService.h"
#include "framework/fb/RequestHandler.h"
#include "framework/net/JSONUtils.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/util/ObjectList.h"
#include "native/Services.h"
#include "native/Time.h"
#include "runtime/Exception.h"
#include "runtime/IllegalStateException.h"
#include "social/service/SecurityUtils.h"

namespace {

lang_String__ref L(const char16_t* text) { return lang_String::literal(text); }

}  // namespace

// These texts are the names on the wire, so changing one changes what is sent or looked up in
// replies. Some serve several places: NAME is used for the rename, the login reply, leaderboard
// rows, and the Facebook profile and post, while the id of a Facebook row has its own key,
// FACEBOOK_ENTRY_ID.
const lang_String__ref social_SocialService::Keys::TOKEN = L(u"token");
const lang_String__ref social_SocialService::Keys::ID = L(u"id");
const lang_String__ref social_SocialService::Keys::NAME = L(u"name");
const lang_String__ref social_SocialService::Keys::PROFILE_VALUE = L(u"title");
const lang_String__ref social_SocialService::Keys::CLIENT_TEXT[4] = {L(u"app"), L(u"product"), L(u"version"),
                                                                     L(u"build")};
const lang_String__ref social_SocialService::Keys::LANGUAGE = L(u"lang");
const lang_String__ref social_SocialService::Keys::DEVICE_ID = L(u"device");
const lang_String__ref social_SocialService::Keys::DEVICE_MODEL = L(u"model");
const lang_String__ref social_SocialService::Keys::DEVICE_SYSTEM = L(u"os");
const lang_String__ref social_SocialService::Keys::BOARD = L(u"board");
const lang_String__ref social_SocialService::Keys::SUBMITTED_SCORE = L(u"value");
const lang_String__ref social_SocialService::Keys::COUNT = L(u"count");
const lang_String__ref social_SocialService::Keys::SCOPE = L(u"scope");
const lang_String__ref social_SocialService::Keys::PLAYER_FLAG = L(u"me");
const lang_String__ref social_SocialService::Keys::AGE = L(u"age");
const lang_String__ref social_SocialService::Keys::RANK = L(u"rank");
const lang_String__ref social_SocialService::Keys::SCORE = L(u"score");
const lang_String__ref social_SocialService::Keys::LINK = L(u"link");
const lang_String__ref social_SocialService::Keys::TITLE = L(u"headline");
const lang_String__ref social_SocialService::Keys::MESSAGE = L(u"message");
const lang_String__ref social_SocialService::Keys::PICTURE = L(u"picture");
const lang_String__ref social_SocialService::Keys::FACEBOOK_ID = L(u"fbid");
const lang_String__ref social_SocialService::Keys::FACEBOOK_ENTRY_ID = L(u"uid");
const lang_String__ref social_SocialService::Keys::ORDERING = L(u"order");
const lang_String__ref social_SocialService::Keys::ORDERING_VALUE = L(u"score");
const lang_String__ref social_SocialService::Keys::ALT_NAME = L(u"first_name");
const lang_String__ref social_SocialService::Keys::POST_KEY_4 = L(u"caption");
const lang_String__ref social_SocialService::Keys::POST_KEY_5 = L(u"description");
const lang_String__ref social_SocialService::Keys::POST_KEY_7 = L(u"actions");
const lang_String__ref social_SocialService::Paths::LOGIN = L(u"login");
const lang_String__ref social_SocialService::Paths::PROFILE = L(u"profile");
const lang_String__ref social_SocialService::Paths::SCORES = L(u"scores");
const lang_String__ref social_SocialService::Paths::NEWS = L(u"news");
const lang_String__ref social_SocialService::Paths::FRIENDS = L(u"friends");
const lang_String__ref social_SocialService::Paths::GRAPH_PROFILE = L(u"me");
const lang_String__ref social_SocialService::Paths::GRAPH_PREFIX = L(u"");
const lang_String__ref social_SocialService::Paths::GRAPH_FEED_SUFFIX = L(u"/feed");
const lang_String__ref social_SocialService::IDENTITY_SEPARATOR = L(u"|");
const lang_String__ref social_SocialService::FACEBOOK_PERMISSIONS = L(u"public_profile,publish_actions");
const lang_String__ref social_SocialService::FACEBOOK_FAILED_MESSAGE = L(u"The Facebook login did not complete.");
const lang_String__ref social_SocialService::BASE_URL_DEFAULT = L(u"https://services.velmarch.invalid/ws/");

social_SocialService__ref social_SocialService::instance;
// BASE_URL_DEFAULT has to be defined above this line: statics of one source file are initialised
// from top to bottom, and this one copies it.
lang_String__ref social_SocialService::baseUrl = BASE_URL_DEFAULT;
lang_String__ref social_SocialService::facebookAppId;

namespace {

const lang_String__ref ME = L(u"me");
const lang_String__ref DAYS[2] = {L(u" day, "), L(u" days, ")};
const lang_String__ref HOURS[2] = {L(u" hour"), L(u" hours")};
const lang_String__ref MINUTES[2] = {L(u" minute"), L(u" minutes")};
const lang_String__ref CLOSING = L(u" ago");

bool sameText(const lang_String* a, const lang_String* b) {
  if (!a || !b) return a == b;
  return const_cast<lang_String*>(a)->equals(const_cast<lang_String*>(b));
}

bool nonEmpty(const lang_String* s) { return s && s->count > 0; }

lang_String__ref decimal(int32_t v) { return lang_String::valueOf(v); }

// Addresses from replies reach the browser and the image cache: http and https only.
lang_String__ref webAddress(lang_String* link) {
  std::string plain;
  return link && kv_link_allowed(link, plain) ? lang_String__ref(link) : lang_String__ref();
}

// The records of a list reply, one per element, by make(element as a map or null, index); an
// element that is not a map reads as an empty row. Null when the reply is not a list.
template <class E, class Make>
ArrayRef<Ref<E>> readRows(kivo_net_HTTPResponse* response, Make make) {
  kivo_util_ObjectList__ref list = kivo_net_JSONUtils::parseList(response->getResponseText().get());
  // An empty list is not a failure: it gives an array of length 0, so the handlers fire their
  // loaded event with no rows, and the failed event is kept for a reply that is no list.
  if (!list) return nullptr;
  const int32_t n = list->size();
  ArrayRef<Ref<E>> entries = Array<Ref<E>>::make(n);
  for (int32_t i = 0; i < n; ++i) {
    Ref<E> e = new E();
    make(dynamic_cast<kivo_util_ObjectMap*>(list->get(i).get()), i, e.get());
    (*entries)[i] = e;
  }
  return entries;
}

// A fixed-size pair list filled in order.
struct Pairs {
  ArrayRef<lang_String__ref> list = Array<lang_String__ref>::make(2 * social_SocialService::MAX_PAIRS);
  int32_t count = 0;
  // There is no bounds check, so an operation must not add more than MAX_PAIRS pairs. login is the
  // largest user here with eight.
  void add(const lang_String* key, const lang_String* value) {
    (*list)[2 * count] = const_cast<lang_String*>(key);
    (*list)[2 * count + 1] = const_cast<lang_String*>(value);
    ++count;
  }
  void addIf(const lang_String* key, const lang_String* value) {
    if (value) add(key, value);
  }
};

}  // namespace

void social_SocialService::configure(const kv_settings& settings) {
  // send joins this text and the path without a separator, so a configured address has to end with
  // a slash, as the default does; otherwise the last part of the address and "login" would run
  // together.
  baseUrl = settings.has("social.baseUrl") ? lang_String::fromUtf8(settings.get("social.baseUrl")) : BASE_URL_DEFAULT;
  if (!kivo_fb_FacebookService::isSecureUrl(baseUrl.get())) {
    kv_throw<lang_IllegalStateException>(std::string_view("setting social.baseUrl must be an https address"));
  }
  social_SecurityUtils::configure(settings);
  facebookAppId = kivo_fb_FacebookService::configure(settings);
}

social_SocialService__ref social_SocialService::create(const kv_settings& settings, lang_String* t1, lang_String* t2,
                                                       lang_String* t3, lang_String* t4) {
  // Must run before setup, which builds the verifier from the configured key and creates the
  // Facebook service from the configured app id.
  configure(settings);
  social_SocialService__ref s = new social_SocialService();
  s->setup(t1, t2, t3, t4);
  return s;
}

void social_SocialService::shutdown() {
  if (instance) instance->close();
  instance = nullptr;
}

void social_SocialService::setup(lang_String* t1, lang_String* t2, lang_String* t3, lang_String* t4) {
  requestParameters = new kivo_util_ObjectMap();
  // May throw on an unusable key. It stands before the swap of instance, so in that case the
  // service already running is neither closed nor replaced.
  social_SecurityUtils::buildSigner();
  // One service at a time: a replaced one lets its Facebook service go.
  if (instance && instance.get() != this) instance->close();
  instance = this;
  clientText1 = t1;
  clientText2 = t2;
  clientText3 = t3;
  clientText4 = t4;
  kivo_TextBuffer__ref b = new kivo_TextBuffer(64);
  // Joins the last three client texts: "p", "1.2" and "34" give "p|1.2|34". readState compares
  // this with the saved identity, so setup has to run before loadState, and a change in any of the
  // three ends a saved session. t1 takes no part.
  b->appendString(t2)->appendString(IDENTITY_SEPARATOR.get())->appendString(t3);
  b->appendString(IDENTITY_SEPARATOR.get())->appendString(t4);
  clientIdentity = b->toString();
  if (facebookAppId) {
    facebookService = kivo_fb_FacebookService::create(facebookAppId.get());
    facebookService->addListener(this);
  }
}

// Ends every tie that could call back into this object. Requests still under way are dropped
// without an event, so listeners get no answer for them. graphPosts goes too, because its markers
// pair up with replies of the Facebook service just released.
void social_SocialService::close() {
  if (facebookService) facebookService->removeListener(this);
  facebookService = nullptr;
  for (Sent& s : inFlight) s.http->removeListener(this);
  inFlight.clear();
  graphPosts.clear();
}

// ---- saved state ----

void social_SocialService::saveState(kivo_util_ByteArrayBuffer* buffer) {
  // The order and widths of these writes are the format that readState reads back, so both must
  // change together. A new field also needs a version test there, as profileValue has.
  buffer->writeByte(STATE_VERSION);
  buffer->writeIntArray(pendingScores.get());
  buffer->writeString(sessionIdentity.get());
  buffer->writeString(sessionToken.get());
  buffer->writeLong(sessionExpiry);
  buffer->writeString(userId.get());
  buffer->writeString(playerName.get());
  buffer->writeString(profileValue.get());
  buffer->writeLong(newsSeenTime);
  buffer->writeByte(facebookState);
}

void social_SocialService::loadState(kivo_util_ByteArrayBuffer* buffer) {
  if (!buffer) return;
  try {
    readState(buffer);
  } catch (lang_Exception* e) {
    lang_Exception__ref guard(e);
    resetSession();
  }
}

void social_SocialService::readState(kivo_util_ByteArrayBuffer* buffer) {
  // Everything is read before anything is applied: a damaged state changes nothing.
  const int32_t version = buffer->readByte();
  const int32_t count = buffer->readShort();
  if (count < 0 || count > BOARD_COUNT) {
    kv_throw<lang_IllegalStateException>(std::string_view("saved score count out of range"));
  }
  ArrayRef<int32_t> pending = Array<int32_t>::make(BOARD_COUNT);
  buffer->readInts(pending.get(), 0, count);
  lang_String__ref identity = buffer->readString();
  lang_String__ref token = buffer->readString();
  int64_t expiry = buffer->readLong();
  lang_String__ref user = buffer->readString();
  lang_String__ref name = buffer->readString();
  lang_String__ref profile = version > 0 ? buffer->readString() : lang_String__ref();
  const int64_t seen = buffer->readLong();
  const int32_t state = buffer->readByte();
  // The token belongs to the client that logged in. If that was "p|1.2|34" and this is "p|1.3|35",
  // token and expiry are dropped and the next login asks the service again, while scores, names
  // and the news time are kept. A missing saved identity counts as different.
  if (!sameText(identity.get(), clientIdentity.get())) {
    token = nullptr;
    expiry = 0;
  }
  pendingScores = pending;
  sessionIdentity = identity;
  sessionToken = token;
  sessionExpiry = expiry;
  userId = user;
  playerName = name;
  profileValue = profile;
  newsSeenTime = seen;
  facebookState = state;
}

// The fallback after an unreadable state: the player starts logged out and has to link Facebook
// again. Pending and best scores are not touched.
void social_SocialService::resetSession() {
  sessionIdentity = nullptr;
  sessionToken = nullptr;
  userId = nullptr;
  playerName = nullptr;
  profileValue = nullptr;
  sessionExpiry = 0;
  newsSeenTime = 0;
  facebookState = 0;
}

// ---- state ----

bool social_SocialService::isLoggedIn() {
  // An expiry of 0 means the session has no known end. Otherwise it is a time in milliseconds that
  // must still lie ahead: with expiry 5000 the session holds at 4999 and is over at 5000.
  return nonEmpty(sessionToken.get()) && (sessionExpiry == 0 || sessionExpiry > native_current_time_millis());
}

bool social_SocialService::isFacebookReady() {
  // State 3 alone is not enough: it is saved and restored with the player's data, and the access
  // token may have run out in the meantime.
  return facebookState == 3 && facebookService && facebookService->isTokenValid();
}

void social_SocialService::markNewsSeen() { newsSeenTime = native_current_time_millis(); }

void social_SocialService::reportScore(int32_t board, int32_t score) {
  if (board < 0 || board >= BOARD_COUNT) return;
  // Keeps the highest score that still beats the best one confirmed by the service. With best 300
  // and pending 450, a report of 300 is ignored, 400 leaves 450 and 500 replaces it. Nothing is
  // sent here; submitPendingScore does that.
  if ((*bestScores)[board] < score) (*pendingScores)[board] = std::max((*pendingScores)[board], score);
}

bool social_SocialService::hasPendingScore(int32_t board) {
  // 0 stands for nothing to send, which is also what a confirmed submission writes back.
  return board >= 0 && board < BOARD_COUNT && (*pendingScores)[board] > 0;
}

// ---- the request road ----

void social_SocialService::request(int32_t tag, int32_t method, lang_String* path, const Array<lang_String__ref>* pairs,
                                   int32_t count) {
  // The open way in for callers with a tag of their own. A tag that the dispatch methods do not
  // know ends in their default branch and fires no event.
  send(tag, method, path, pairs, count);
}

social_SocialService::Sent* social_SocialService::send(int32_t tag, int32_t method, lang_String* path,
                                                       const Array<lang_String__ref>* pairs, int32_t count) {
  kivo_util_ObjectMap__ref map = new kivo_util_ObjectMap();
  count = std::clamp(count, 0, MAX_PAIRS);
  for (int32_t i = 0; i < count; ++i) map->put((*pairs)[2 * i].get(), (*pairs)[2 * i + 1].get());
  // Added for any stored token, even one past its expiry; the operations that need a live session
  // test isLoggedIn before they get here.
  if (nonEmpty(sessionToken.get())) map->put(Keys::TOKEN.get(), sessionToken.get());
  kivo_TextBuffer__ref url = new kivo_TextBuffer(128);
  url->appendString(baseUrl.get())->appendString(path);
  kivo_net_HTTPRequest__ref r = social_SecurityUtils::createSignedRequest(
      method == kivo_net_HTTPRequest::METHOD_POST, url->toString().get(), map.get());
  requestParameters = map;
  kivo_HTTP__ref http = kivo_HTTP::create(r.get(), new kivo_net_HTTPResponse());
  http->setTag(tag);
  http->addListener(this);
  // Keeps the map of this very call. The nonce that createSignedRequest put into it is needed to
  // check a login reply, and requestParameters holds just the latest call's map. The three other
  // fields are filled in by the operations that need them.
  inFlight.push_back(Sent{http, map, 0, 0, nullptr});
  http->start();
  // Points into inFlight, so it is good for use directly after the call, as setPlayerName and
  // submitScore do, and must not be kept: the entry is erased when the request ends.
  return &inFlight.back();
}

void social_SocialService::handleEvent(int32_t type, lang_Object* source, lang_Object* event) {
  if (facebookService && source == facebookService.get()) {
    handleFacebookEvent(type, event);
    return;
  }
  if (auto* http = dynamic_cast<kivo_HTTP*>(source)) handleRequestEvent(type, http);
}

void social_SocialService::handleRequestEvent(int32_t type, kivo_HTTP* http) {
  // Events outside this range do not end a request, so its entry and listener stay. Inside it,
  // whatever is not EVENT_DONE is handled as a failure.
  if (type < kivo_HTTP::EVENT_FAILED || type > kivo_HTTP::EVENT_DONE) return;
  auto it = std::find_if(inFlight.begin(), inFlight.end(), [http](const Sent& s) { return s.http.get() == http; });
  if (it == inFlight.end()) return;
  // The copy keeps the HTTP object and the parameters alive once the entry is gone. The entry goes
  // before the dispatch because a listener may start another call from its event, which changes
  // inFlight. A second end event for the same request finds no entry and is ignored.
  const Sent sent = *it;
  inFlight.erase(it);
  http->removeListener(this);
  kivo_net_HTTPResponse__ref response = http->getResponse();
  if (type == kivo_HTTP::EVENT_DONE) {
    dispatchResult(http->getTag(), sent, response.get());
  } else {
    dispatchFailure(http->getTag(), sent, response.get());
  }
}

void social_SocialService::dispatchFailure(int32_t tag, const Sent& sent, kivo_net_HTTPResponse* response) {
  // The service no longer knows the session this request carried: drop it, so that the next
  // login asks again.
  lang_Object__ref carried = sent.parameters->get(Keys::TOKEN.get());
  // The carried token is compared with the current one, so a late failure of an older request
  // cannot throw away a session that a newer login has set up.
  if (tag != TAG_LOGIN && response && response->getStatus() == STATUS_SESSION_UNKNOWN && carried &&
      carried->equals(sessionToken.get())) {
    sessionToken = nullptr;
    sessionExpiry = 0;
  }
  switch (tag) {
    case TAG_LOGIN:
      // Cleared before the event, so that a listener can call login again from inside it.
      loginPending = false;
      fireEvent(EVENT_LOGIN_FAILED, nullptr);
      break;
    case TAG_RENAME: fireEvent(EVENT_NAME_FAILED, nullptr); break;
    case TAG_NEWS: fireEvent(EVENT_NEWS_FAILED, nullptr); break;
    case TAG_SCORE: fireEvent(EVENT_SCORE_FAILED, nullptr); break;
    case TAG_LEADERBOARD: fireEvent(EVENT_LEADERBOARD_FAILED, nullptr); break;
    case TAG_FACEBOOK_LINK: fireEvent(EVENT_FACEBOOK_FAILED, nullptr); break;
    case TAG_FRIENDS: fireEvent(EVENT_FRIENDS_FAILED, nullptr); break;
    case TAG_FACEBOOK_LEADERBOARD: fireEvent(EVENT_FACEBOOK_LEADERBOARD_FAILED, nullptr); break;
    default: break;
  }
}

void social_SocialService::dispatchResult(int32_t tag, const Sent& sent, kivo_net_HTTPResponse* response) {
  switch (tag) {
    case TAG_LOGIN:
      loginPending = false;
      handleLogin(sent, response);
      break;
    case TAG_RENAME:
      // The name changes once the service has taken it, and it comes from this request's record,
      // so two renames under way do not mix up their names.
      playerName = sent.name;
      fireEvent(EVENT_NAME_CHANGED, nullptr);
      break;
    case TAG_NEWS: handleNews(response); break;
    case TAG_SCORE: {
      // What this submission carried, not what was sent last.
      const int32_t b = sent.board;
      (*bestScores)[b] = std::max((*bestScores)[b], sent.score);
      // A higher score reported in the meantime must survive. If 500 was sent and 700 was reported
      // before the reply, best becomes 500 and pending stays 700 for the next submission; without
      // the report pending would be 500 and is cleared.
      if ((*pendingScores)[b] <= sent.score) (*pendingScores)[b] = 0;
      fireEvent(EVENT_SCORE_SUBMITTED, nullptr);
      break;
    }
    case TAG_LEADERBOARD: handleLeaderboard(response); break;
    case TAG_FACEBOOK_LINK:
      facebookState = 3;
      fireEvent(EVENT_FACEBOOK_LINKED, nullptr);
      break;
    case TAG_FRIENDS: handleFacebookList(response, EVENT_FRIENDS_LOADED, EVENT_FRIENDS_FAILED); break;
    case TAG_FACEBOOK_LEADERBOARD:
      handleFacebookList(response, EVENT_FACEBOOK_LEADERBOARD_LOADED, EVENT_FACEBOOK_LEADERBOARD_FAILED);
      break;
    default: break;
  }
}

// ---- operations ----

void social_SocialService::login() {
  // With a live session the event fires before login returns, so a listener has to be added before
  // the call.
  if (isLoggedIn()) {
    fireEvent(EVENT_LOGGED_IN, nullptr);
    return;
  }
  // A second call during a login sends nothing and fires nothing; the event of the first one
  // answers both.
  if (loginPending) return;
  Pairs p;
  const lang_String* texts[4] = {clientText1.get(), clientText2.get(), clientText3.get(), clientText4.get()};
  for (int i = 0; i < 4; ++i) p.add(Keys::CLIENT_TEXT[i].get(), texts[i]);
  p.add(Keys::LANGUAGE.get(), kivo_Application::getLanguage().get());
  p.add(Keys::DEVICE_ID.get(), kivo_Platform::getDeviceID().get());
  p.add(Keys::DEVICE_MODEL.get(), kivo_Platform::getDeviceModel().get());
  p.add(Keys::DEVICE_SYSTEM.get(), kivo_Platform::getDeviceSystem().get());
  loginPending = true;
  // Cleared before send, which would otherwise put the old token into the login request.
  sessionToken = nullptr;
  send(TAG_LOGIN, kivo_net_HTTPRequest::METHOD_GET, Paths::LOGIN.get(), p.list.get(), p.count);
}

// The reply must pass verifySignedReply against the parameters of this request and then hold a
// non-empty token and a name. login has already cleared the old token, so a refused reply leaves
// the player logged out.
void social_SocialService::handleLogin(const Sent& sent, kivo_net_HTTPResponse* response) {
  kivo_util_ObjectMap__ref reply =
      social_SecurityUtils::verifySignedReply(sent.parameters.get(), response->getResponseText().get());
  if (!reply) {
    fireEvent(EVENT_LOGIN_FAILED, nullptr);
    return;
  }
  sessionToken = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::TOKEN.get());
  userId = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::ID.get());
  playerName = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::NAME.get());
  profileValue = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::PROFILE_VALUE.get());
  if (!nonEmpty(sessionToken.get()) || !playerName) {
    sessionToken = nullptr;
    fireEvent(EVENT_LOGIN_FAILED, nullptr);
    return;
  }
  // Ties the new token to this client; saveState stores the pair and readState compares it on the
  // next load.
  sessionIdentity = clientIdentity;
  fireEvent(EVENT_LOGGED_IN, nullptr);
}

void social_SocialService::setPlayerName(lang_String* name) {
  if (!isLoggedIn()) {
    fireEvent(EVENT_NAME_FAILED, nullptr);
    return;
  }
  Pairs p;
  p.add(Keys::NAME.get(), name);
  // playerName is left alone here. The wanted name travels in the record of the call, and
  // dispatchResult applies it on success.
  send(TAG_RENAME, kivo_net_HTTPRequest::METHOD_POST, Paths::PROFILE.get(), p.list.get(), p.count)->name = name;
}

void social_SocialService::queryNews() {
  if (!isLoggedIn()) {
    fireEvent(EVENT_NEWS_FAILED, nullptr);
    return;
  }
  send(TAG_NEWS, kivo_net_HTTPRequest::METHOD_GET, Paths::NEWS.get(), nullptr, 0);
}

void social_SocialService::submitScore(int32_t board, int32_t score) {
  if (!isLoggedIn() || board < 0 || board >= BOARD_COUNT) {
    fireEvent(EVENT_SCORE_FAILED, nullptr);
    return;
  }
  Pairs p;
  p.add(Keys::BOARD.get(), decimal(board).get());
  p.add(Keys::SUBMITTED_SCORE.get(), decimal(score).get());
  Sent* s = send(TAG_SCORE, kivo_net_HTTPRequest::METHOD_POST, Paths::SCORES.get(), p.list.get(), p.count);
  s->board = board;
  s->score = score;
}

bool social_SocialService::submitPendingScore(int32_t board) {
  if (!hasPendingScore(board)) return false;
  // The result true means that there was a score to send, not that it arrived: without a session
  // submitScore fires EVENT_SCORE_FAILED and this still returns true. The score stays pending
  // until a reply confirms it.
  submitScore(board, (*pendingScores)[board]);
  return true;
}

void social_SocialService::queryLeaderboard(int32_t board, lang_String* scope, int32_t count) {
  if (!isLoggedIn()) {
    fireEvent(EVENT_LEADERBOARD_FAILED, nullptr);
    return;
  }
  Pairs p;
  // Board 0 and counts up to 10 are left out of the pairs. So (0, scope, 10) gives the scope
  // alone, and (2, scope, 50) gives board, count and scope.
  if (board >= 1) p.add(Keys::BOARD.get(), decimal(board).get());
  if (count > 10) p.add(Keys::COUNT.get(), decimal(count).get());
  p.add(Keys::SCOPE.get(), scope);
  send(TAG_LEADERBOARD, kivo_net_HTTPRequest::METHOD_GET, Paths::SCORES.get(), p.list.get(), p.count);
}

// Goes to the same path with the same method as the rename; the tag tells the two replies apart.
// facebookId must be known by now, which both callers here see to.
void social_SocialService::linkFacebook() {
  if (!isLoggedIn()) {
    fireEvent(EVENT_FACEBOOK_FAILED, nullptr);
    return;
  }
  Pairs p;
  p.add(Keys::FACEBOOK_ID.get(), facebookId.get());
  send(TAG_FACEBOOK_LINK, kivo_net_HTTPRequest::METHOD_POST, Paths::PROFILE.get(), p.list.get(), p.count);
}

void social_SocialService::queryFacebookFriends(int32_t board) {
  Pairs p;
  if (board >= 1) p.add(Keys::BOARD.get(), decimal(board).get());
  send(TAG_FRIENDS, kivo_net_HTTPRequest::METHOD_GET, Paths::FRIENDS.get(), p.list.get(), p.count);
}

void social_SocialService::queryFacebookLeaderboard(int32_t board, lang_String* scope) {
  Pairs p;
  if (board >= 1) p.add(Keys::BOARD.get(), decimal(board).get());
  p.add(Keys::SCOPE.get(), scope);
  p.add(Keys::ORDERING.get(), Keys::ORDERING_VALUE.get());
  send(TAG_FACEBOOK_LEADERBOARD, kivo_net_HTTPRequest::METHOD_GET, Paths::FRIENDS.get(), p.list.get(), p.count);
}

// ---- reply handlers ----

void social_SocialService::handleLeaderboard(kivo_net_HTTPResponse* response) {
  ArrayRef<social_LeaderboardEntry__ref> entries =
      readRows<social_LeaderboardEntry>(response, [this](kivo_util_ObjectMap* o, int32_t, social_LeaderboardEntry* e) {
        e->age = kivo_net_JSONUtils::getInt(o, Keys::AGE.get(), 0);
        e->rank = kivo_net_JSONUtils::getInt(o, Keys::RANK.get(), -1);
        e->score = kivo_net_JSONUtils::getInt(o, Keys::SCORE.get(), 0);
        e->name = kivo_net_JSONUtils::getString(o, Keys::NAME.get(), nullptr);
        if (kivo_net_JSONUtils::getInt(o, Keys::PLAYER_FLAG.get(), 0) != 0) {
          // The name in this row replaces playerName; with several flagged rows the last one that
          // has a name wins.
          e->isPlayer = true;
          // An unsigned row may rename the player, never wipe the name.
          if (e->name) playerName = e->name;
        }
      });
  fireEvent(entries ? EVENT_LEADERBOARD_LOADED : EVENT_LEADERBOARD_FAILED, entries.get());
}

void social_SocialService::handleNews(kivo_net_HTTPResponse* response) {
  // One clock reading serves all rows, so equal ages give equal times.
  const int64_t now = native_current_time_millis();
  ArrayRef<social_NewsEntry__ref> entries =
      readRows<social_NewsEntry>(response, [this, now](kivo_util_ObjectMap* o, int32_t, social_NewsEntry* e) {
        const int64_t age = kivo_net_JSONUtils::getInt(o, Keys::AGE.get(), 0);
        e->link = webAddress(kivo_net_JSONUtils::getString(o, Keys::LINK.get(), nullptr).get());
        e->title = kivo_net_JSONUtils::getString(o, Keys::TITLE.get(), nullptr);
        e->message = kivo_net_JSONUtils::getString(o, Keys::MESSAGE.get(), nullptr);
        e->picture = webAddress(kivo_net_JSONUtils::getString(o, Keys::PICTURE.get(), nullptr).get());
        // Ages are in seconds and times in milliseconds; the 64-bit age keeps the product from
        // overflowing, as 3,000,000 seconds already exceed 32 bits. With now 1,000,000 and age 60
        // the time is 940,000, and the entry counts as seen if newsSeenTime is 940,000 or later.
        e->time = now - age * 1000;
        e->seen = e->time <= newsSeenTime;
      });
  fireEvent(entries ? EVENT_NEWS_LOADED : EVENT_NEWS_FAILED, entries.get());
}

// Serves the friends list and the Facebook leaderboard, which differ in the events passed in. The
// rank is the place in the reply, so the order the service sends is kept.
void social_SocialService::handleFacebookList(kivo_net_HTTPResponse* response, int32_t done, int32_t failed) {
  ArrayRef<social_LeaderboardEntry__ref> entries =
      readRows<social_LeaderboardEntry>(response, [this](kivo_util_ObjectMap* o, int32_t i, social_LeaderboardEntry* e) {
        e->id = kivo_net_JSONUtils::getString(o, Keys::FACEBOOK_ENTRY_ID.get(), nullptr);
        e->name = kivo_net_JSONUtils::getString(o, Keys::NAME.get(), nullptr);
        e->age = kivo_net_JSONUtils::getInt(o, Keys::AGE.get(), 0);
        e->score = kivo_net_JSONUtils::getInt(o, Keys::SCORE.get(), 0);
        e->rank = i;
        e->isPlayer = sameText(e->id.get(), facebookId.get());
      });
  fireEvent(entries ? done : failed, entries.get());
}

// ---- Facebook ----

void social_SocialService::connectFacebook() {
  if (!isLoggedIn() || !facebookService) {
    fireEvent(EVENT_FACEBOOK_FAILED, nullptr);
    return;
  }
  if (isFacebookReady()) {
    fireEvent(EVENT_FACEBOOK_LINKED, nullptr);
    return;
  }
  // Starts from 0 even if an earlier attempt stopped at 1 or 2. The rest runs through events:
  // handleFacebookLogin sets 1, a known id sets 2 and sends the link request, and its success sets
  // 3 and fires EVENT_FACEBOOK_LINKED.
  facebookState = 0;
  facebookService->login(FACEBOOK_PERMISSIONS.get());
}

void social_SocialService::disconnectFacebook() {
  // In state 0 a readable profile reply that is still on its way is ignored, and with id and token
  // gone the next login has to ask for the profile again.
  facebookState = 0;
  facebookId = nullptr;
  facebookName = nullptr;
  facebookAltName = nullptr;
  facebookToken = nullptr;
  if (facebookService) facebookService->logout();
}

void social_SocialService::postToFacebook(lang_String* target, lang_String* message, lang_String* link,
                                          lang_String* name, lang_String* text4, lang_String* text5,
                                          lang_String* picture, lang_String* text7) {
  // The target is joined into the Graph path: "me" or a numeric id, nothing else.
  bool validTarget = target && target->count > 0;
  // "1234" passes; "12/3" stops at the slash and fails. "me" fails here too and is let through by
  // the comparison after the loop.
  for (int32_t i = 0; validTarget && i < target->count; ++i) {
    validTarget = target->units()[i] >= '0' && target->units()[i] <= '9';
  }
  validTarget = validTarget || sameText(target, ME.get());
  if (!isFacebookReady() || !validTarget) {
    fireEvent(EVENT_FACEBOOK_POST_FAILED, nullptr);
    return;
  }
  Pairs p;
  p.addIf(Keys::MESSAGE.get(), message);
  p.addIf(Keys::LINK.get(), link);
  p.addIf(Keys::NAME.get(), name);
  p.addIf(Keys::POST_KEY_4.get(), text4);
  p.addIf(Keys::POST_KEY_5.get(), text5);
  p.addIf(Keys::PICTURE.get(), picture);
  p.addIf(Keys::POST_KEY_7.get(), text7);
  kivo_TextBuffer__ref path = new kivo_TextBuffer(64);
  path->appendString(Paths::GRAPH_PREFIX.get())->appendString(target)->appendString(Paths::GRAPH_FEED_SUFFIX.get());
  // Marks the coming reply as one to a post. It goes in before the request, so that a reply raised
  // inside that call would find it.
  graphPosts.push_back(true);
  facebookService->request(path->toString().get(), kivo_fb_RequestHandler::POST_METHOD.get(), p.list.get(), p.count);
}

void social_SocialService::handleFacebookEvent(int32_t type, lang_Object* data) {
  switch (type) {
    case kivo_fb_GenericService::EVENT_LOGIN_FAILED:
    case kivo_fb_GenericService::EVENT_LOGIN_CANCELLED:
      fireEvent(EVENT_FACEBOOK_FAILED, FACEBOOK_FAILED_MESSAGE.get());
      break;
    case kivo_fb_GenericService::EVENT_LOGIN_DONE: handleFacebookLogin(); break;
    case kivo_fb_GenericService::EVENT_REQUEST_FAILED:
    case kivo_fb_GenericService::EVENT_REQUEST_DONE: {
      // Graph replies come back in the order the requests went out.
      const bool known = !graphPosts.empty();
      const bool post = known && graphPosts.front();
      if (known) graphPosts.erase(graphPosts.begin());
      if (type == kivo_fb_GenericService::EVENT_REQUEST_DONE) {
        handleFacebookProfile(data, post, known);
      } else if (known) {
        // A profile that failed after the link state moved on answers nothing.
        if (post || facebookState == 1) fireEvent(post ? EVENT_FACEBOOK_POST_FAILED : EVENT_FACEBOOK_FAILED, nullptr);
      } else {
        fireChanged();
      }
      break;
    }
    default: break;
  }
}

void social_SocialService::handleFacebookLogin() {
  facebookState = 1;
  lang_String__ref token = facebookService->getAccessToken();
  // A different token may belong to another account, so the id known so far is dropped and the
  // profile is asked for. With the same token and a known id the profile request is skipped and
  // the link request goes out at once.
  if (!sameText(token.get(), facebookToken.get())) {
    facebookId = nullptr;
    facebookToken = token;
  }
  if (nonEmpty(facebookId.get())) {
    facebookState = 2;
    linkFacebook();
    return;
  }
  graphPosts.push_back(false);
  facebookService->request(Paths::GRAPH_PROFILE.get(), kivo_fb_RequestHandler::READ_METHOD.get(), nullptr, 0);
}

void social_SocialService::handleFacebookProfile(lang_Object* data, bool post, bool known) {
  kivo_util_ObjectMap__ref reply = kivo_net_JSONUtils::parseMap(dynamic_cast<lang_String*>(data));
  // The marker settles what was asked. Without one, state 1 means that a profile is awaited, and
  // any other state reads the reply as one to a post.
  const bool profile = known ? !post : facebookState == 1;
  if (!reply) {
    if (known) {
      fireEvent(post ? EVENT_FACEBOOK_POST_FAILED : EVENT_FACEBOOK_FAILED, nullptr);
    } else {
      fireChanged();
    }
    return;
  }
  if (profile) {
    // A profile that arrives after the link state moved on answers nothing.
    if (facebookState != 1) return;
    facebookId = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::ID.get());
    facebookName = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::NAME.get());
    facebookAltName = kivo_net_JSONUtils::getStringOr(reply.get(), Keys::ALT_NAME.get());
    // All three are required; if one is missing, no link request is sent and the state stays at 1.
    if (facebookId && facebookName && facebookAltName) {
      facebookState = 2;
      linkFacebook();
    } else {
      fireEvent(EVENT_FACEBOOK_FAILED, nullptr);
    }
    return;
  }
  fireEvent(EVENT_FACEBOOK_POSTED, nullptr);
}

void social_SocialService::fireChanged() {
  // For a reply without a marker: once linked, at state 3, the failure is put down to a post,
  // before that to the linking.
  fireEvent(facebookState > 2 ? EVENT_FACEBOOK_POST_FAILED : EVENT_FACEBOOK_FAILED, nullptr);
}

// ---- records ----

lang_String__ref social_SocialService::formatAge(lang_String* prefix, int32_t seconds) {
  const int32_t s = std::max(seconds, 0);
  kivo_TextBuffer__ref b = new kivo_TextBuffer(48);
  if (prefix) b->appendString(prefix)->appendChar(' ');
  const int32_t days = s / 86400;
  if (days >= 1) b->appendInt(days)->appendString(DAYS[days == 1 ? 0 : 1].get());
  const int32_t hours = (s / 3600) % 24;
  if (hours == 0) {
    const int32_t minutes = (s / 60) % 60;
    b->appendInt(minutes)->appendString(MINUTES[minutes == 1 ? 0 : 1].get());
  } else {
    b->appendInt(hours)->appendString(HOURS[hours == 1 ? 0 : 1].get());
  }
  b->appendString(CLOSING.get());
  return b->toString();
}
