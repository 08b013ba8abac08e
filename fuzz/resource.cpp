// Feeds arbitrary bytes to the data reader: every read must either succeed inside the bytes or
// throw the model's exception. The first byte picks the mode: a datum table of curves and
// reference-holding nodes, or a run of reads where each step's first byte picks the read and a
// failed read must leave the position as it was.

#include <cstdint>
#include <cstring>

#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Resource.h"
#include "framework/math/Curve.h"
#include "runtime/Runtime.h"

namespace {

// Reads a reference, a packed boolean and a string, as a record of the game might.
struct Node : kivo_Datum {
  void read(kivo_Resource* r) override {
    next = r->readReference();
    if (r->readBoolean()) r->readUTF();
  }
  kivo_Datum__ref next;
};

struct FuzzApplication : kivo_Application {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == kivo_Curve::CLASS_ID) return new kivo_Curve();
    if (classId == 1) return new Node();
    return kivo_Application::createDatum(classId);
  }
};

void readTable(kivo_Resource* r) {
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  try {
    ArrayRef<kivo_Datum__ref> list = r->readDatumTable(manager.get());
    for (kivo_Datum__ref& d : *list) {
      if (kivo_Curve* c = dynamic_cast<kivo_Curve*>(d.get())) {
        for (int32_t t = -2; t <= c->getDuration() + 2; t += 1 + c->getDuration() / 16) c->evaluate(t);
      }
    }
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
  }
  // Nodes may refer to each other; cut the cycles so nothing outlives the input.
  if (manager->objects) {
    for (kivo_Datum__ref& d : *manager->objects) {
      if (Node* n = dynamic_cast<Node*>(d.get())) n->next = nullptr;
    }
  }
}

// Each step's first byte picks the read. A read that fails leaves the position where it was,
// or, for a text or an array, just after the count it could read.
void readPrimitives(kivo_Resource* r) {
  ArrayRef<int8_t> scratch = Array<int8_t>::make(64);
  ArrayRef<int16_t> shorts = Array<int16_t>::make(32);
  while (r->remaining() > 0) {
    const int op = r->readUnsignedByte() % 12;
    int32_t offset = 0, count = 0;
    try {
      if (op >= 9) {
        offset = r->readUnsignedByte();
        count = op == 11 ? r->readByte() : r->readUnsignedByte();
      }
    } catch (lang_RuntimeException* e) {
      lang_RuntimeException__ref guard(e);
      return;
    }
    const int32_t before = r->position;
    try {
      switch (op) {
        case 0: r->readByte(); break;
        case 1: r->readShort(); break;
        case 2: r->readUnsignedShort(); break;
        case 3: r->readInt(); break;
        case 4: r->readUTF(); break;
        case 5: r->readByteArray(); break;
        case 6: r->readShortArray(); break;
        case 7: r->readIntArray(); break;
        case 8: r->readStringArray(); break;
        case 9: r->readFully(scratch.get(), offset % 64, count % 65); break;
        case 10: r->readShorts(shorts.get(), offset % 32, count % 33); break;
        default: r->skipBytes(count); break;
      }
    } catch (lang_RuntimeException* e) {
      lang_RuntimeException__ref guard(e);
      const bool counted = op >= 4 && op <= 7 && r->position == before + 2;
      if (r->position != before && !counted && op != 8) __builtin_trap();
      return;
    }
    if (r->position > r->limit) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  static kivo_Application__ref app = new FuzzApplication();
  ArrayRef<int8_t> data = Array<int8_t>::make(static_cast<int32_t>(size - 1));
  if (size > 1) std::memcpy(data->data, bytes + 1, size - 1);
  kivo_Resource__ref r = new kivo_Resource();
  r->init(data.get(), 0, data->length);
  if (bytes[0] & 1) {
    readTable(r.get());
  } else {
    readPrimitives(r.get());
  }
  if (r->position > r->limit) __builtin_trap();
  return 0;
}
