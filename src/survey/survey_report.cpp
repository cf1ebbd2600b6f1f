// The survey's two outputs: the report a person reads and the JSON object.
#include <cstdio>
#include <string>

#include "survey/survey.h"

namespace citeweld {
namespace {

std::string Count(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

double Share(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

std::string Percent(std::uint64_t part, std::uint64_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * Share(part, whole));
  return text;
}

std::string Format(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A name as it would be typed into a shell.
std::string ShellWord(const std::string& word) {
  bool plain = !word.empty();
  for (char c : word) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-' || c == '/' || c == '+' || c == ',')) {
      plain = false;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The download's name with the extension .csv.
std::string OutputName(const std::string& name) {
  if (name == "-") return "OUTPUT.csv";
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    return name.substr(0, dot) + ".csv";
  }
  return name + ".csv";
}

std::string Joined(const std::vector<std::string>& items, const char* between) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += between;
    text += items[i];
  }
  return text;
}

std::string LineEnds(const ByteFacts& b) {
  std::vector<std::string> ends;
  if (b.crlf > 0) ends.push_back("CR LF " + Count(b.crlf));
  if (b.lf > 0) ends.push_back("LF " + Count(b.lf));
  if (b.cr > 0) ends.push_back("CR " + Count(b.cr));
  if (ends.empty()) ends.push_back("none");
  std::string text = Joined(ends, ", ");
  if (b.unended > 0) text += "; the last line has none";
  return text;
}

std::string LayoutName(const Layout& layout) {
  if (layout.kind == LineKind::kDashTag) {
    return Format("tags in columns 1 to %d, then a dash", layout.width);
  }
  return Format("tags of %d characters, then a blank", layout.width);
}

// JSON pieces.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += Format("\\u%04x", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(std::uint64_t n) { return std::to_string(n); }
std::string Fraction(std::uint64_t part, std::uint64_t whole) {
  return Format("%.4f", Share(part, whole));
}
std::string Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string SurveyReport(const SurveyFindings& f, const std::string& name) {
  const ByteFacts& b = f.bytes;
  std::string r;
  r += "Download   " + name + "\n";
  r += "Size       " + Count(b.size) + " bytes, " + Count(b.lines) + " lines; line ends " +
       LineEnds(b) + "\n";
  r += "Text       " + (b.utf8 ? std::string("valid UTF-8")
                               : "not valid UTF-8 (from byte " + Count(b.first_bad_utf8) + ")");
  r += b.bom ? ", a byte-order mark at the start (not part of the first line)"
             : ", no byte-order mark";
  r += b.nul_bytes > 0 ? ", " + Count(b.nul_bytes) +
                             (b.nul_bytes == 1 ? " NUL byte" : " NUL bytes") + " (dropped)"
                       : std::string(", no NUL");
  r += b.ctrl_z ? ", a Ctrl-Z at byte " + Count(b.ctrl_z_offset) + " ends the text"
                : std::string(", no Ctrl-Z");
  r += "\n";
  r += "Longest    " + Count(b.longest_line) + " bytes" +
       (b.lines > 0 ? " (line " + Count(b.longest_line_number) + ")" : std::string()) + "\n";
  const std::uint64_t text_lines = f.shapes.Indented() + f.shapes.Other() + f.tagged_lines;
  if (!f.layout.Found()) {
    r += "Layout     none fits: " + f.no_layout + "\n";
    r += "Suggested  nothing: without a layout no parameters can be given\n";
    return r;
  }
  r += "Layout     " + LayoutName(f.layout) + ", data from column " +
       std::to_string(f.layout.DataColumn()) + "\n";
  r += Format("  label length         %2d  %s of %s lines that begin with a tag\n", f.layout.width,
              Percent(f.label_lines, f.tagged_lines).c_str(), Count(f.tagged_lines).c_str());
  r += Format("  data column          %2d  %s of %s label lines\n", f.layout.DataColumn(),
              Percent(f.data_in_place, f.label_lines).c_str(), Count(f.label_lines).c_str());
  if (f.continuation_indent > 0) {
    r += Format("  continuation indent  %2d  %s of %s indented lines\n", f.continuation_indent,
                Percent(f.indent_lines, f.continuation_lines).c_str(),
                Count(f.continuation_lines).c_str());
  } else {
    r += "  continuation indent   -  no indented lines\n";
  }
  const std::uint64_t other = text_lines - f.label_lines - f.continuation_lines;
  r += "  other lines          " + Count(other) + " with text, " + Count(f.shapes.Blank()) +
       " blank\n";
  r += "Citations  " + Count(f.citations) + ", each beginning with " + f.opening_tag + "\n\n";
  r += "TAG       LINES  CITATIONS         CONTINUATION  MOST\n";
  for (const TagRow& t : f.tags) {
    r += Format("%-6s %8s %8s %7s %14s %5s\n", t.tag.c_str(), Count(t.lines).c_str(),
                Count(t.citations).c_str(), Percent(t.citations, f.citations).c_str(),
                Count(t.continuation_lines).c_str(), Count(t.max_repeats).c_str());
  }
  if (f.untabled_lines > 0) r += "(and " + Count(f.untabled_lines) + " lines of further tags)\n";
  r += "\n";
  if (!f.suggested) {
    r += "Suggested  nothing: " + f.no_suggestion + "\n";
    return r;
  }
  const SuggestedParameters& s = *f.suggested;
  r += "Suggested  labels " + Joined(s.Labels, " ") +
       Format(", label length %d, data column %d\n", s.LabelLength, s.DataColumn);
  r += "  citeweld convert -w " + std::to_string(s.LabelLength) + " -c " +
       std::to_string(s.DataColumn) + " -l " + Joined(s.Labels, ",") + " " + ShellWord(name) + " " +
       ShellWord(OutputName(name)) + "\n";
  r += Format("  form: Number of Fields %zu, Field Label Length %d, Beginning Data Column %d,\n",
              s.Labels.size(), s.LabelLength, s.DataColumn);
  r += "        Field Labels " + Joined(s.Labels, ", ") + "\n";
  const TrialOutcome& t = f.trial;
  const std::string citations =
      Count(t.citations) + (t.citations == 1 ? " citation" : " citations");
  const std::string tried = t.citations == f.citations
                                ? (t.citations == 1 ? "the one citation" : "all " + citations)
                                : "the first " + citations;
  r += "  tried on " + tried + ": " + Count(t.right) +
       " right (one row each, every field its own text)\n";
  for (const std::string& warning : t.warnings) r += "  warning: " + warning + "\n";
  if (!f.left_out.empty()) {
    std::vector<std::string> fields;
    for (const auto& [field, tags] : f.left_out)
      fields.push_back(field + " (" + Joined(tags, ", ") + ")");
    r += "  left out: " + Joined(fields, ", ") +
         ": the search found no list that adds them and gets as many citations right\n";
  }
  return r;
}

std::string SurveyJson(const SurveyFindings& f, const std::string& name) {
  const ByteFacts& b = f.bytes;
  const bool found = f.layout.Found();
  std::string j = "{";
  auto key = [&j](const char* k, const std::string& value) {
    if (j.size() > 1) j += ",";
    j += "\n  ";
    j += Quoted(k) + ": " + value;
  };
  key("download", Quoted(name));
  key("size", Number(b.size));
  key("lines", Number(b.lines));
  key("line_ends", "{\"crlf\": " + Number(b.crlf) + ", \"lf\": " + Number(b.lf) +
                       ", \"cr\": " + Number(b.cr) + ", \"none\": " + Number(b.unended) + "}");
  key("bom", Bool(b.bom));
  key("utf8", Bool(b.utf8));
  key("nul_bytes", Number(b.nul_bytes));
  key("ctrl_z", b.ctrl_z ? Number(b.ctrl_z_offset) : "null");
  key("longest_line", Number(b.longest_line));
  key("blank_lines", Number(f.shapes.Blank()));
  key("layout", found ? Quoted(f.layout.kind == LineKind::kDashTag ? "dash" : "blank") : "null");
  key("no_layout", found ? "null" : Quoted(f.no_layout));
  key("label_length", found ? Number(static_cast<std::uint64_t>(f.layout.width)) : "null");
  key("label_length_share", found ? Fraction(f.label_lines, f.tagged_lines) : "null");
  key("data_column", found ? Number(static_cast<std::uint64_t>(f.layout.DataColumn())) : "null");
  key("data_column_share", found ? Fraction(f.data_in_place, f.label_lines) : "null");
  const bool indent = found && f.continuation_indent > 0;
  key("continuation_indent",
      indent ? Number(static_cast<std::uint64_t>(f.continuation_indent)) : "null");
  key("continuation_indent_share",
      indent ? Fraction(f.indent_lines, f.continuation_lines) : "null");
  key("label_lines", Number(f.label_lines));
  key("continuation_lines", Number(f.continuation_lines));
  key("opening_tag", found && !f.opening_tag.empty() ? Quoted(f.opening_tag) : "null");
  key("citations", Number(f.citations));
  std::string tags = "[";
  for (std::size_t i = 0; i < f.tags.size(); ++i) {
    const TagRow& t = f.tags[i];
    tags += i == 0 ? "\n    " : ",\n    ";
    tags += "{\"tag\": " + Quoted(t.tag) + ", \"lines\": " + Number(t.lines) +
            ", \"citations\": " + Number(t.citations) +
            ", \"continuation_lines\": " + Number(t.continuation_lines) +
            ", \"max_repeats\": " + Number(t.max_repeats) + "}";
  }
  tags += f.tags.empty() ? "]" : "\n  ]";
  key("tags", tags);
  if (f.suggested) {
    const SuggestedParameters& s = *f.suggested;
    std::string labels = "[";
    for (std::size_t i = 0; i < s.Labels.size(); ++i)
      labels += (i ? ", " : "") + Quoted(s.Labels[i]);
    labels += "]";
    std::string warnings = "[";
    for (std::size_t i = 0; i < f.trial.warnings.size(); ++i) {
      warnings += (i ? ", " : "") + Quoted(f.trial.warnings[i]);
    }
    warnings += "]";
    std::string left_out = "[";
    for (std::size_t i = 0; i < f.left_out.size(); ++i) {
      std::string names;
      for (std::size_t k = 0; k < f.left_out[i].second.size(); ++k)
        names += (k ? ", " : "") + Quoted(f.left_out[i].second[k]);
      left_out += (i ? ", " : "") +
                  ("{\"field\": " + Quoted(f.left_out[i].first) + ", \"tags\": [" + names + "]}");
    }
    left_out += "]";
    key("suggested", "{\"label_length\": " + Number(static_cast<std::uint64_t>(s.LabelLength)) +
                         ", \"data_column\": " + Number(static_cast<std::uint64_t>(s.DataColumn)) +
                         ", \"labels\": " + labels +
                         ", \"citations_tried\": " + Number(f.trial.citations) +
                         ", \"citations_right\": " + Number(f.trial.right) +
                         ", \"warnings\": " + warnings + ", \"left_out\": " + left_out + "}");
    key("no_suggestion", "null");
  } else {
    key("suggested", "null");
    key("no_suggestion", Quoted(found ? f.no_suggestion : f.no_layout));
  }
  j += "\n}\n";
  return j;
}

}  // namespace citeweld
