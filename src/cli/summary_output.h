#pragma once

#include <vector>

#include "output_writer.h"
#include "summary/summary_columns.h"
#include "text/text_encoding.h"

// The summary as the command writes it: a header row of the column names and
// a row of tab-separated values per group, or with `json` one object per
// group and line, keyed by the same names (numbers bare, texts as strings).
void WriteSummary(const std::vector<SummaryGroup> &groups, std::int64_t statements, bool json,
                  TextEncoding encoding, OutputWriter &out);
