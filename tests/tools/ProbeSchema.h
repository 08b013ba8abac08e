/*
 * Extends the standard schema with the Probe class, so the compiler can write Probe records that
 * the round-trip tests read back.
 */
#pragma once
// The schema of the tests' own class "Probe": one field of every plain encoding, in the order
// the tests' Probe datum reads them.

#include "tools/compiler/Schema.h"

// The test's factory checks this id before it asks the game's, so it must not be an id that the
// game uses.
inline constexpr int32_t PROBE_CLASS_ID = 1000;

inline contentc::Schema probeSchema() {
  using contentc::Encoding;
  using contentc::Unit;
  contentc::Schema schema = contentc::Schema::standard();
  contentc::ClassSchema probe;
  probe.name = "Probe";
  probe.id = PROBE_CLASS_ID;
  // The third column is the default, written as in a source file. With Unit::Fixed, 1.0 stands for
  // 65536. Reordering or adding a field means changing Probe::read() in the same way.
  probe.fields = {{"b", Encoding::Byte, "0"},
                  {"ub", Encoding::UnsignedByte, "0"},
                  {"s", Encoding::Short, "0"},
                  {"us", Encoding::UnsignedShort, "0"},
                  {"i", Encoding::Int, "0"},
                  {"scale", Encoding::Int, "1.0", Unit::Fixed},
                  {"flag", Encoding::BooleanByte, "false"},
                  {"bit", Encoding::PackedBoolean, "false"},
                  {"title", Encoding::String, "''", Unit::Plain, "", true},
                  {"bytes", Encoding::ByteArray, "[]"},
                  {"shorts", Encoding::ShortArray, "[]"},
                  {"ints", Encoding::IntArray, "[]"},
                  {"names", Encoding::StringArray, "[]"},
                  {"curve", Encoding::Reference, "c.default", Unit::Plain, "Curve"},
                  {"others", Encoding::ReferenceList, "[]"}};
  schema.add(probe);
  return schema;
}
