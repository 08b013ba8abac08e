#pragma once
// The one client of the game's web service: the session, the profile texts, the best and
// pending scores, the news-seen time and the Facebook link. Every request is signed (see
// social_SecurityUtils) and carried by its own kivo_HTTP, which keeps the request's context (its
// parameters and nonce, the score or name it sent) until its completion; each operation ends in
// one event to the service's listeners. Main thread only.
//
// Start-up: social_SocialService::create(settings, four client texts) configures, sets up and
// becomes instance; then loadState(the body of save slot 3, or null when the slot is missing or
// fails its check). Saving: saveState(buffer) writes the body of slot 3.

#include <vector>

#include "framework/core/EventSource.h"
#include "framework/fb/GenericService.h"
#include "framework/net/HTTP.h"
#include "framework/util/ByteArrayBuffer.h"
#include "framework/util/ObjectMap.h"
#include "native/Settings.h"
#include "social/service/LeaderboardEntry.h"
#include "social/service/NewsEntry.h"

KV_REF(social_SocialService);

class social_SocialService : public kivo_EventSource {
  KV_CLASS(social_SocialService, kivo_EventSource)

 public:
  static constexpr int32_t EVENT_LOGIN_FAILED = 1;
  static constexpr int32_t EVENT_LOGGED_IN = 2;
  static constexpr int32_t EVENT_SCORE_FAILED = 3;
  static constexpr int32_t EVENT_SCORE_SUBMITTED = 4;
  static constexpr int32_t EVENT_LEADERBOARD_FAILED = 5;
  static constexpr int32_t EVENT_LEADERBOARD_LOADED = 6;  // Array<social_LeaderboardEntry__ref>
  static constexpr int32_t EVENT_NEWS_FAILED = 7;
  static constexpr int32_t EVENT_NEWS_LOADED = 8;  // Array<social_NewsEntry__ref>
  static constexpr int32_t EVENT_NAME_FAILED = 11;
  static constexpr int32_t EVENT_NAME_CHANGED = 12;
  static constexpr int32_t EVENT_FACEBOOK_FAILED = 13;  // null, or FACEBOOK_FAILED_MESSAGE
  static constexpr int32_t EVENT_FACEBOOK_LINKED = 14;
  static constexpr int32_t EVENT_FACEBOOK_POST_FAILED = 15;
  static constexpr int32_t EVENT_FACEBOOK_POSTED = 16;
  static constexpr int32_t EVENT_FRIENDS_FAILED = 17;
  static constexpr int32_t EVENT_FRIENDS_LOADED = 18;
  static constexpr int32_t EVENT_FACEBOOK_LEADERBOARD_FAILED = 19;
  static constexpr int32_t EVENT_FACEBOOK_LEADERBOARD_LOADED = 20;

  static constexpr int32_t TAG_LOGIN = 1;
  static constexpr int32_t TAG_RENAME = 2;
  static constexpr int32_t TAG_NEWS = 3;
  static constexpr int32_t TAG_SCORE = 5;
  static constexpr int32_t TAG_LEADERBOARD = 6;
  static constexpr int32_t TAG_FACEBOOK_LINK = 7;
  static constexpr int32_t TAG_FRIENDS = 8;
  static constexpr int32_t TAG_FACEBOOK_LEADERBOARD = 9;

  static constexpr int32_t BOARD_COUNT = 4;
  static constexpr int32_t STATE_VERSION = 1;
  static constexpr int32_t MAX_PAIRS = 10;
  // The status by which the service says the session is no longer known.
  static constexpr int32_t STATUS_SESSION_UNKNOWN = 401;

  // Protocol texts shared with the web service.
  struct Keys {
    static const lang_String__ref TOKEN, ID, NAME, PROFILE_VALUE;
    static const lang_String__ref CLIENT_TEXT[4];
    static const lang_String__ref LANGUAGE, DEVICE_ID, DEVICE_MODEL, DEVICE_SYSTEM;
    static const lang_String__ref BOARD, SUBMITTED_SCORE, COUNT, SCOPE, PLAYER_FLAG, AGE, RANK, SCORE;
    static const lang_String__ref LINK, TITLE, MESSAGE, PICTURE;
    static const lang_String__ref FACEBOOK_ID, FACEBOOK_ENTRY_ID, ORDERING, ORDERING_VALUE;
    static const lang_String__ref ALT_NAME, POST_KEY_4, POST_KEY_5, POST_KEY_7;
  };
  struct Paths {
    static const lang_String__ref LOGIN, PROFILE, SCORES, NEWS, FRIENDS;
    // Graph: the profile, and prefix + target + suffix of a post.
    static const lang_String__ref GRAPH_PROFILE, GRAPH_PREFIX, GRAPH_FEED_SUFFIX;
  };
  static const lang_String__ref IDENTITY_SEPARATOR;
  static const lang_String__ref FACEBOOK_PERMISSIONS;
  static const lang_String__ref FACEBOOK_FAILED_MESSAGE;
  static const lang_String__ref BASE_URL_DEFAULT;

  static social_SocialService__ref instance;
  // The web service's address, ending in "/": every request goes to baseUrl + path.
  static lang_String__ref baseUrl;
  // The Facebook application id of the settings; null: the Facebook operations fail.
  static lang_String__ref facebookAppId;

  // Reads "social.baseUrl" (https, or http to a loopback host), the signing settings and the
  // Facebook settings; absent keys keep the shipped values. A bad setting throws
  // lang_IllegalStateException naming it.
  static void configure(const kv_settings& settings);
  // configure, then a new service set up with the four client texts, kept in instance.
  static social_SocialService__ref create(const kv_settings& settings, lang_String* clientText1,
                                          lang_String* clientText2, lang_String* clientText3, lang_String* clientText4);
  // Lets instance go (and its link with the Facebook service).
  static void shutdown();

  // The signer and verifier, the Facebook service (when an app id is configured), the texts.
  void setup(lang_String* clientText1, lang_String* clientText2, lang_String* clientText3, lang_String* clientText4);
  // Stops listening to the Facebook service and forgets requests in flight.
  void close();

  // The saved state (big-endian): version, pending scores (16-bit count, int32 each), session
  // identity, token, expiry (int64), user id, player name, profile value (version > 0),
  // news-seen time (int64), Facebook state (byte). Strings: 16-bit byte count, modified UTF-8.
  void saveState(kivo_util_ByteArrayBuffer* buffer);
  // Null does nothing. A state that does not read whole (short, a bad count) resets the session
  // and changes nothing else.
  void loadState(kivo_util_ByteArrayBuffer* buffer);
  // Throws lang_RuntimeException for a state that does not read whole; applies nothing then.
  void readState(kivo_util_ByteArrayBuffer* buffer);
  void resetSession();
  // The same two steps under the names the game's save code may use.
  void writeState(kivo_util_ByteArrayBuffer* buffer) { saveState(buffer); }
  void restoreState(kivo_util_ByteArrayBuffer* buffer) { loadState(buffer); }

  bool isLoggedIn();
  bool isFacebookReady();
  lang_String__ref getPlayerName() const { return playerName; }
  lang_String__ref getProfileValue() const { return profileValue; }
  lang_String__ref getUserId() const { return userId; }
  lang_String__ref getFacebookName() const { return facebookName; }
  lang_String__ref getFacebookAltName() const { return facebookAltName; }
  int64_t getStoredTime() const { return newsSeenTime; }
  void markNewsSeen();
  // A board is 0 .. BOARD_COUNT - 1; others are ignored (false).
  void reportScore(int32_t board, int32_t score);
  bool hasPendingScore(int32_t board);

  // The common road: pairs (key, value alternating; count of them) plus the token, signed,
  // sent to baseUrl + path, tagged.
  void request(int32_t tag, int32_t method, lang_String* path, const Array<lang_String__ref>* pairs, int32_t count);
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override;

  // Operations: each ends in its event (at once when its precondition fails).
  void login();
  void setPlayerName(lang_String* name);
  void queryNews();
  void submitScore(int32_t board, int32_t score);
  bool submitPendingScore(int32_t board);
  void queryLeaderboard(int32_t board, lang_String* scope, int32_t count);
  void linkFacebook();
  void queryFacebookFriends(int32_t board);
  void queryFacebookLeaderboard(int32_t board, lang_String* scope);
  void connectFacebook();
  void disconnectFacebook();
  // target: digits or "me".
  void postToFacebook(lang_String* target, lang_String* message, lang_String* link, lang_String* name,
                      lang_String* text4, lang_String* text5, lang_String* picture, lang_String* text7);

  // "[prefix ]N day(s), M minute(s) ago" and the like.
  static lang_String__ref formatAge(lang_String* prefix, int32_t seconds);

  lang_String__ref clientText1, clientText2, clientText3, clientText4;
  lang_String__ref clientIdentity;
  lang_String__ref userId;
  lang_String__ref playerName;
  lang_String__ref profileValue;
  lang_String__ref sessionIdentity;
  lang_String__ref sessionToken;
  int64_t sessionExpiry = 0;
  bool loginPending = false;
  int64_t newsSeenTime = 0;
  int32_t facebookState = 0;
  lang_String__ref facebookId;
  lang_String__ref facebookName;
  lang_String__ref facebookAltName;
  lang_String__ref facebookToken;
  kivo_fb_GenericService__ref facebookService;
  // The parameters of the request sent last (each request also keeps its own).
  kivo_util_ObjectMap__ref requestParameters;
  ArrayRef<int32_t> bestScores = Array<int32_t>::make(BOARD_COUNT);
  ArrayRef<int32_t> pendingScores = Array<int32_t>::make(BOARD_COUNT);

  // What one request carries until its completion.
  struct Sent {
    kivo_HTTP__ref http;
    kivo_util_ObjectMap__ref parameters;
    int32_t board = 0;
    int32_t score = 0;
    lang_String__ref name;
  };
  std::vector<Sent> inFlight;
  // The Graph requests in flight, in order (the worker answers in start order): true for a post.
  std::vector<bool> graphPosts;

 private:
  Sent* send(int32_t tag, int32_t method, lang_String* path, const Array<lang_String__ref>* pairs, int32_t count);
  void handleRequestEvent(int32_t type, kivo_HTTP* http);
  void dispatchFailure(int32_t tag, const Sent& sent, kivo_net_HTTPResponse* response);
  void dispatchResult(int32_t tag, const Sent& sent, kivo_net_HTTPResponse* response);
  void handleLogin(const Sent& sent, kivo_net_HTTPResponse* response);
  void handleNews(kivo_net_HTTPResponse* response);
  void handleLeaderboard(kivo_net_HTTPResponse* response);
  void handleFacebookList(kivo_net_HTTPResponse* response, int32_t done, int32_t failed);
  void handleFacebookEvent(int32_t type, lang_Object* data);
  void handleFacebookLogin();
  void handleFacebookProfile(lang_Object* data, bool post, bool known);
  void fireChanged();
};
