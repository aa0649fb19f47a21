// Feeds arbitrary answer text to the readers of the backend's typed records: messages,
// sessions, agents, LLM profiles, notes and skills. The first byte picks the reader, the
// rest goes through the JSON entry point as the API clients do. A record of the wrong
// shape may only fail with JsonFormatError (or std::out_of_range for a timestamp no date
// can hold); anything else escaping is a finding, and a record that was read must be
// written back out without fault.
#include "core/json.h"
#include "models/agent_info.h"
#include "models/chat_session.h"
#include "models/message.h"
#include "models/note_record.h"
#include "models/skill_record.h"
#include "settings/llm_profile_entry.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

void readOne(std::uint8_t which, const hv::Json& value) {
  switch (which % 6) {
    case 0:
      (void)hv::json::dump(hv::Message::fromJson(value).toJson());
      break;
    case 1:
      (void)hv::json::dump(hv::ChatSession::fromJson(value).toJson());
      break;
    case 2:
      (void)hv::AgentInfo::fromJson(value);
      break;
    case 3:
      (void)hv::LlmProfileEntry::fromJson(value);
      break;
    case 4: {
      const hv::NoteRecord note = hv::NoteRecord::fromJson(value);
      for (const auto& item : note.items) (void)hv::json::dump(item.toJson());
      break;
    }
    case 5:
      (void)hv::SkillRecord::fromJson(value);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const std::optional<hv::Json> value = hv::json::tryParse(text);
  if (!value) return 0;
  try {
    readOne(data[0], *value);
    // Lists arrive as arrays of records; each element goes through the same reader.
    if (value->is_array())
      for (const auto& element : *value) readOne(data[0], element);
  } catch (const hv::JsonFormatError&) {
  } catch (const std::out_of_range&) {
    // A timestamp beyond what a date can hold: the readers' documented range failure.
  }
  return 0;
}
