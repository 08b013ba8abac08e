/*
 * Checks a byte ring of length-prefixed records by putting messages in and taking them out through
 * one reused view. A record costs its payload plus one length byte, and one that starts below the
 * capacity is stored in one piece, running into spare bytes behind the ring if it must. The tests
 * cover order, refusal when full, that overrun and the size limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/net/MessageQueue.h"
#include "support/TransportPeers.h"

namespace {

using kvnet::message;

// Copies the unread bytes and leaves the position alone; the copy matters because the next take()
// reuses the view.
std::string text(const kivo_net_Message* m) {
  return std::string(reinterpret_cast<const char*>(m->data->data + m->position), size_t(m->remaining()));
}

TEST(MessageQueue, RecordsComeOutInOrderAcrossTheWrap) {
  kivo_net_MessageQueue__ref q(new kivo_net_MessageQueue(64));
  kivo_net_Message__ref view(new kivo_net_Message());
  std::vector<std::string> out;
  // Record sizes run from 6 to 16 bytes, so the ends drift against the capacity: the first seven
  // fill 63 bytes, and the eighth starts at 63 and ends at 76, past 64.
  for (int i = 0; i < 40; ++i) {
    const std::string s(size_t(5 + i % 11), char('a' + i % 26));
    ASSERT_TRUE(q->put(message(s).get())) << i;
    ASSERT_TRUE(q->take(view.get()));
    out.push_back(text(view.get()));
    EXPECT_EQ(out.back(), s);
  }
  EXPECT_EQ(q->count, 0);
  EXPECT_FALSE(q->take(view.get()));
}

TEST(MessageQueue, AFullQueueRefusesRatherThanOverwrites) {
  kivo_net_MessageQueue__ref q(new kivo_net_MessageQueue(4096));
  // 16 records of 255 bytes (256 each) fill 4096 exactly and wrap the writer onto the reader.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(q->put(message(std::string(255, char(i))).get())) << i;
  // Reader and writer now both stand at 0, as in an unused queue, yet even an empty message must
  // be refused.
  EXPECT_EQ(q->writeIndex, 0);
  EXPECT_FALSE(q->put(message("x").get()));
  EXPECT_FALSE(q->put(message("").get()));
  kivo_net_Message__ref view(new kivo_net_Message());
  ASSERT_TRUE(q->take(view.get()));
  EXPECT_EQ(text(view.get()), std::string(255, char(0)));
  // One record's room again; the next record would reach the unread second one.
  EXPECT_TRUE(q->put(message(std::string(255, 'n')).get()));
  EXPECT_FALSE(q->put(message("y").get()));
  for (int i = 1; i < 16; ++i) {
    ASSERT_TRUE(q->take(view.get()));
    EXPECT_EQ(text(view.get()), std::string(255, char(i)));
  }
  ASSERT_TRUE(q->take(view.get()));
  EXPECT_EQ(text(view.get()), std::string(255, 'n'));
}

TEST(MessageQueue, ARecordMayEndInTheSpareBytes) {
  kivo_net_MessageQueue__ref q(new kivo_net_MessageQueue(4096));
  ASSERT_TRUE(q->put(message(std::string(4000, 'a').substr(0, 200)).get()));  // 0..200
  kivo_net_Message__ref view(new kivo_net_Message());
  ASSERT_TRUE(q->take(view.get()));
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(q->put(message(std::string(255, 'b')).get()));  // to 4041
  ASSERT_EQ(q->writeIndex, 201 + 15 * 256);
  // Starts at 4041 and ends at 4297, past the capacity.
  ASSERT_TRUE(q->put(message(std::string(255, 'c')).get()));
  EXPECT_EQ(q->writeIndex, 0);
  EXPECT_EQ(q->data->length, 4096 + 256);
  // These free the 15 'b' records, which leaves the reader at 4041, where the overrunning record
  // starts.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(q->take(view.get()));
  ASSERT_TRUE(q->take(view.get()));
  EXPECT_EQ(text(view.get()), std::string(255, 'c'));
  EXPECT_EQ(q->readIndex, 0);
}

TEST(MessageQueue, MoreThan255BytesIsRefused) {
  kivo_net_MessageQueue__ref q(new kivo_net_MessageQueue(4096));
  // The largest length one byte can hold is 255.
  EXPECT_FALSE(q->put(message(std::string(256, 'x')).get()));
  EXPECT_EQ(q->count, 0);
}

}  // namespace
