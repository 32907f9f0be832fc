// Program entry and start-up sequence: configuration, records, language,
// banner, sizing file, memory check, dialogue, module loop and the end of the
// run.
#pragma once

#include <cstdint>
#include <string_view>

namespace voran {

// The interactive start: the dialogue asks for the study and model names.
void cmain();
// The non-interactive start with the study and model names given.
void cmain_api(std::string_view study, std::string_view model);

// Sizing file and memory check, then the run.
void prodyn(std::string_view sizing_file);
void runpro(int32_t lva, int32_t mode, int32_t lwa);
void tablof90(int32_t lva, int32_t mode, int32_t lwa);
void toprog(int32_t lva, int32_t lwa);

// The end-of-run memory report.
void gesmem();

} // namespace voran
