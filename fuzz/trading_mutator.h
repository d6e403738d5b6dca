// Structure-aware mutation for the trading fuzz targets: the data of an
// envelope that parses as its type's class is changed one field at a time
// through protobuf reflection, and written back as a valid message, so that
// the converters behind the parser see texts, numbers and lists they were not
// written for (long texts, digit strings beyond 64 bits, NaN, negative counts,
// many records) rather than mostly the parser's refusal. The micro-service
// frame is opened too: its list message is found by the type's name.
//
// A third of the mutations are libFuzzer's own byte mutations of the whole
// input; data that does not parse gets byte mutations as well.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "microservice.pb.h"
#include "trading_fuzz.h"

// libFuzzer's own byte mutator: it changes the first size bytes of data in place, may grow them up
// to max_size, and returns the new length.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace fuzz {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// The mutator's generator. A std::mt19937 set up for every call (624 words
// seeded, then all regenerated for the first draw) cost more than many of the
// mutations it drew for.
class SplitMix32 {
public:
    using result_type = uint32_t;
    // min() and max() make SplitMix32 a uniform random bit generator, so
    // std::uniform_int_distribution in Below can draw from it directly.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<uint32_t>::max(); }
    explicit SplitMix32(uint64_t seed) : state_(seed) {}
    // Each draw first advances the state by a fixed odd step, then mixes a copy of it with two
    // xor-shift-multiply rounds. Equal seeds therefore give equal sequences, and one seed replays
    // one mutation.
    result_type operator()() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Only the upper half of the mixed 64-bit word is returned.
        return static_cast<result_type>((z ^ (z >> 31)) >> 32);
    }

private:
    uint64_t state_;
};

class ProtoMutator {
public:
    explicit ProtoMutator(unsigned seed) : rng_(seed) {}

    // Draws uniformly from 0 to n-1. n == 0 returns 0 without drawing, because n - 1 would wrap to
    // the largest size_t.
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    int64_t AnInteger() {
        static const int64_t kValues[] = {0, 1, -1, 2, 10, 999, 1000, -1000, 20240131, 93015000,
                                          std::numeric_limits<int32_t>::max(),
                                          std::numeric_limits<int32_t>::min(),
                                          int64_t{1} << 31, int64_t{1} << 32, -(int64_t{1} << 32),
                                          std::numeric_limits<int64_t>::max(),
                                          std::numeric_limits<int64_t>::min()};
        // A quarter of the draws build a full 64-bit value from two 32-bit draws, the first in the
        // high half. The rest pick a boundary from the table: the 32-bit and 64-bit limits, 2^31
        // and plus or minus 2^32.
        if (Below(4) == 0) return static_cast<int64_t>(rng_()) << 32 | rng_();
        return kValues[Below(sizeof kValues / sizeof kValues[0])];
    }

    double ADouble() {
        static const double kValues[] = {0.0, -0.0, 1.5, -1.5, 1e300, -1e300, 1e-300,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(), 9.2233720368547758e18};
        // Every double comes from the table: signed zeros, huge and tiny magnitudes, both
        // infinities, NaN, and 2^63, just past the largest int64.
        return kValues[Below(sizeof kValues / sizeof kValues[0])];
    }

    std::string AText() {
        static const char* const kTexts[] = {
            "", "0", "-1", "1", ".", "SH", "SZ", "HK", "BJ", "SH.600000", "NaN", "nan", "inf",
            "-inf", "1e300", "-1e300", "0x1F", " 12", "12 ", "1.", ".5", "-0", "+7",
            "99999999999999999999999999", "-9223372036854775809", "9223372036854775807",
            "18446744073709551616", "123.4567890123", "2024-01-31", "93015", "Y", "N", "债",
            "债券回购", "a\xc3\xa9"};
        // Below(6) gives each of cases 0, 1 and 2 one draw in six; the other three values, half of
        // all draws, take a fixed text from kTexts.
        switch (Below(6)) {
            case 0:
                return std::string(1 + Below(3000), static_cast<char>('A' + Below(26)));
            case 1: {
                std::string s;
                const size_t n = 1 + Below(600);
                // Each repeat adds three bytes, so 600 repeats give 1800 bytes.
                for (size_t i = 0; i < n; ++i) s += "\xe5\x80\xba";  // a CJK character
                if (Below(2) == 0) s += "x";                          // odd byte lengths
                return s;
            }
            case 2: {
                std::string s(1 + Below(40), '9');
                if (Below(2) == 0) s.insert(s.begin(), '-');
                // The dot goes at an index below the current size, so it never ends the string but
                // can precede the minus. For example, 20 nines with a minus is 21 bytes, and
                // Below(21) == 0 gives ".-999…".
                if (Below(2) == 0) s.insert(Below(s.size()), ".");
                return s;
            }
            default:
                return kTexts[Below(sizeof kTexts / sizeof kTexts[0])];
        }
    }

    // Writes one fresh value into a singular field, or into element index of a repeated one. index
    // is ignored for singular fields and must be below FieldSize for repeated ones. Message fields
    // are left as they are.
    void SetScalar(Message* m, const FieldDescriptor* f, int index) {
        const Reflection* r = m->GetReflection();
        const bool rep = f->is_repeated();
        switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32: {
                // Narrowing keeps the low 32 bits: INT64_MAX becomes -1 and 2^32 becomes 0.
                const auto v = static_cast<int32_t>(AnInteger());
                rep ? r->SetRepeatedInt32(m, f, index, v) : r->SetInt32(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_INT64: {
                const int64_t v = AnInteger();
                rep ? r->SetRepeatedInt64(m, f, index, v) : r->SetInt64(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_UINT32: {
                // Negative values wrap, so -1 becomes 4294967295.
                const auto v = static_cast<uint32_t>(AnInteger());
                rep ? r->SetRepeatedUInt32(m, f, index, v) : r->SetUInt32(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_UINT64: {
                const auto v = static_cast<uint64_t>(AnInteger());
                rep ? r->SetRepeatedUInt64(m, f, index, v) : r->SetUInt64(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_DOUBLE: {
                const double v = ADouble();
                rep ? r->SetRepeatedDouble(m, f, index, v) : r->SetDouble(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_FLOAT: {
                const auto v = static_cast<float>(ADouble());
                rep ? r->SetRepeatedFloat(m, f, index, v) : r->SetFloat(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_BOOL: {
                const bool v = Below(2) == 0;
                rep ? r->SetRepeatedBool(m, f, index, v) : r->SetBool(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_ENUM: {
                // One time in three the value is any integer cut to int, which may not be a number
                // the enum declares. Otherwise it is the number of a declared value picked at
                // random.
                const auto v = static_cast<int>(Below(3) == 0 ? AnInteger()
                                                              : f->enum_type()->value(static_cast<int>(
                                                                    Below(f->enum_type()->value_count())))
                                                                    ->number());
                rep ? r->SetRepeatedEnumValue(m, f, index, v) : r->SetEnumValue(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_STRING: {
                std::string v = AText();
                // For bytes fields, half the time the text is replaced by 0 to 63 bytes, each the
                // low byte of a draw.
                if (f->type() == FieldDescriptor::TYPE_BYTES && Below(2) == 0) {
                    v.resize(Below(64));
                    for (char& c : v) c = static_cast<char>(rng_());
                }
                rep ? r->SetRepeatedString(m, f, index, v) : r->SetString(m, f, v);
                break;
            }
            case FieldDescriptor::CPPTYPE_MESSAGE:
                break;
        }
    }

    // The list message inside a micro-service frame, by the type's name.
    static const Message* ListClassOf(int32_t msgtype) {
        // An unknown msgtype has no enum name, so it falls under the size check with every name
        // shorter than two characters and yields nullptr.
        const std::string& name = microservice::MicroServiceMsgType_Name(
            static_cast<microservice::MicroServiceMsgType>(msgtype));
        if (name.size() < 2) return nullptr;
        // Drops the name's first character and looks up the rest in package microservice; for
        // example, the name "XFoo" looks up "microservice.Foo".
        const Descriptor* d = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
            "microservice." + name.substr(1));
        // Returns the shared generated prototype. Callers New() from it and never delete it.
        return d == nullptr ? nullptr : google::protobuf::MessageFactory::generated_factory()->GetPrototype(d);
    }

    // Changes one field somewhere in `m`.
    void MutateMessage(Message* m, int32_t msgtype, int depth) {
        const Descriptor* d = m->GetDescriptor();
        if (d->field_count() == 0) return;
        // The field is drawn even when the frame branch below replaces the whole mutation.
        const FieldDescriptor* f = d->field(static_cast<int>(Below(d->field_count())));
        const Reflection* r = m->GetReflection();
        // For a frame, two calls in three try to parse responselistfirst as the list message of
        // msgtype, change one field inside it and store it back serialized. If the class is
        // missing or the parse fails, mutation falls through to an ordinary field.
        if (d == microservice::MicroServiceCommRsp::descriptor() && Below(3) != 0) {
            if (const Message* list_class = ListClassOf(msgtype)) {
                std::unique_ptr<Message> list(list_class->New());
                if (list->ParseFromString(static_cast<const microservice::MicroServiceCommRsp*>(m)
                                              ->responselistfirst())) {
                    MutateMessage(list.get(), msgtype, depth + 1);
                    static_cast<microservice::MicroServiceCommRsp*>(m)->set_responselistfirst(
                        list->SerializeAsString());
                    return;
                }
            }
        }
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            // Recursion passes depth + 1, so the deepest call has depth 5. There, message fields
            // are skipped but scalar fields still change.
            if (depth > 4) return;
            if (!f->is_repeated()) {
                // One in eight singular message fields is cleared; otherwise MutableMessage
                // creates it if absent and one field inside is changed.
                if (Below(8) == 0)
                    r->ClearField(m, f);
                else
                    MutateMessage(r->MutableMessage(m, f), msgtype, depth + 1);
                return;
            }
            const int n = r->FieldSize(*m, f);
            // With n > 0: what 0 drops the last element, 1 appends, and 2 appends a burst when n <
            // 200. Any other value, including 2 with 200 or more elements, changes one element in
            // place. An empty list always takes the append branch.
            const size_t what = Below(6);
            if (n > 0 && what == 0) {
                r->RemoveLast(m, f);
            } else if (n == 0 || what == 1) {
                Message* added = r->AddMessage(m, f);
                // The new element copies a random existing one, or stays empty if the list was
                // empty; half the time it is then mutated too.
                if (n > 0) added->CopyFrom(r->GetRepeatedMessage(*m, f, static_cast<int>(Below(n))));
                if (Below(2) == 0) MutateMessage(added, msgtype, depth + 1);
            } else if (what == 2 && n > 0 && n < 200) {
                // Many records.
                const Message& first = r->GetRepeatedMessage(*m, f, 0);
                std::unique_ptr<Message> copy(first.New());
                copy->CopyFrom(first);
                // Adds 1 to 60 copies of the first element as it was before the loop. A list of
                // 199 can reach 259 in one step; further bursts are then skipped.
                for (size_t i = 0, k = 1 + Below(60); i < k; ++i) r->AddMessage(m, f)->CopyFrom(*copy);
            } else {
                MutateMessage(r->MutableRepeatedMessage(m, f, static_cast<int>(Below(n))), msgtype, depth + 1);
            }
            return;
        }
        if (!f->is_repeated()) {
            // One singular scalar in ten is cleared; the rest get a new value.
            if (Below(10) == 0)
                r->ClearField(m, f);
            else
                SetScalar(m, f, 0);
            return;
        }
        const int n = r->FieldSize(*m, f);
        // Below(3) on the next test is only drawn when n > 0, because the || short-circuits when
        // the list is empty.
        if (n > 0 && Below(4) == 0) {
            r->RemoveLast(m, f);
            return;
        }
        if (n == 0 || Below(3) == 0) {
            // Append a default element, then give it a value.
            switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_INT32: r->AddInt32(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_INT64: r->AddInt64(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_UINT32: r->AddUInt32(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_UINT64: r->AddUInt64(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_DOUBLE: r->AddDouble(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_FLOAT: r->AddFloat(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_BOOL: r->AddBool(m, f, false); break;
                case FieldDescriptor::CPPTYPE_ENUM: r->AddEnumValue(m, f, 0); break;
                case FieldDescriptor::CPPTYPE_STRING: r->AddString(m, f, ""); break;
                case FieldDescriptor::CPPTYPE_MESSAGE: break;
            }
            // After the append, FieldSize - 1 is the index of the new default element.
            SetScalar(m, f, r->FieldSize(*m, f) - 1);
            return;
        }
        SetScalar(m, f, static_cast<int>(Below(n)));
    }

    // Returns the generator itself, so callers' raw draws advance the same state.
    SplitMix32& rng() { return rng_; }

private:
    SplitMix32 rng_;
};

// The body of LLVMFuzzerCustomMutator for a target with these rows.
inline size_t MutateTradingInput(const TypeTable& table, uint8_t* data, size_t size, size_t max_size,
                                 unsigned seed) {
    ProtoMutator pm(seed);
    // The seed fixes every choice below. One call in three is a plain byte mutation of the whole
    // input.
    if (pm.Below(3) == 0) return LLVMFuzzerMutate(data, size, max_size);
    std::vector<Envelope> envs = SplitEnvelopes(data, size);
    // Input with no envelopes is given one: a message type picked from the table, with empty data.
    if (envs.empty()) envs.push_back({static_cast<uint32_t>(table.MsgtypeAt(pm.Below(table.size()))), ""});
    Envelope& e = envs[pm.Below(envs.size())];
    // Below(10): 0 retypes the chosen envelope and keeps its data, 1 duplicates a random envelope
    // while there are fewer than 8, 2 removes one while more than one remains. Every other case,
    // including a 1 or 2 whose limit fails, mutates the chosen envelope's data.
    const size_t what = pm.Below(10);
    if (what == 0) {
        e.selector = static_cast<uint32_t>(table.MsgtypeAt(pm.Below(table.size())));
    } else if (what == 1 && envs.size() < 8) {
        envs.push_back(envs[pm.Below(envs.size())]);
    } else if (what == 2 && envs.size() > 1) {
        envs.erase(envs.begin() + static_cast<long>(pm.Below(envs.size())));
    } else {
        const Message* cls = table.ClassOf(table.Pick(e.selector));
        std::unique_ptr<Message> m(cls == nullptr ? nullptr : cls->New());
        // A missing class or data that does not parse gets byte mutation instead of field
        // mutation.
        if (m && m->ParseFromString(e.data)) {
            pm.MutateMessage(m.get(), table.Pick(e.selector), 0);
            e.data = m->SerializeAsString();
        } else {
            // Extra room of 64 bytes lets LLVMFuzzerMutate grow the data by up to 64. For example,
            // 10 bytes give a 74-byte buffer mutated as size 10, max 74; a result of 13 leaves 13
            // bytes.
            const size_t room = e.data.size() + 64;
            e.data.resize(room);
            e.data.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(&e.data[0]), room - 64, room));
        }
    }
    const std::string out = JoinEnvelopes(envs);
    // data is still untouched here, so a joined result too large for max_size falls back to
    // byte-mutating the original input.
    if (out.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace fuzz
