// The Group Policy template in policy/ against what Kavelin reads: every
// value Kavelin reads is in the template, every value of the template is
// read, and the files are well-formed XML. Expat (the system's libexpat)
// parses them: it is the reference XML 1.0 parser, small, and refuses a
// document that is not well-formed at the first fault.

#include <expat.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rules/policy_rules.h"
#include "settings/policy_settings.h"

namespace kavelin {
namespace {

struct Element {
  std::string Name;
  std::map<std::string, std::string> Attributes;
  std::string Text;
  std::vector<std::string> Path;  // the names of the elements around it, outermost first
};

struct Parsed {
  bool WellFormed = false;
  std::string Error;
  std::vector<Element> Elements;
};

// Every element of the document in document order, with its attributes and text.
Parsed ParseXml(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Parsed parsed;
  struct State {
    Parsed* Out;
    std::vector<std::string> Open;
    std::vector<std::size_t> OpenIndex;
  } state{&parsed, {}, {}};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        Element element{name, {}, {}, s.Open};
        for (int i = 0; attributes[i] != nullptr; i += 2) element.Attributes[attributes[i]] = attributes[i + 1];
        s.OpenIndex.push_back(s.Out->Elements.size());
        s.Out->Elements.push_back(std::move(element));
        s.Open.emplace_back(name);
      },
      [](void* data, const XML_Char*) {
        auto& s = *static_cast<State*>(data);
        s.Open.pop_back();
        s.OpenIndex.pop_back();
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* chars, int length) {
    auto& s = *static_cast<State*>(data);
    if (!s.OpenIndex.empty()) s.Out->Elements[s.OpenIndex.back()].Text.append(chars, static_cast<std::size_t>(length));
  });
  const std::string all = text.str();
  parsed.WellFormed =
      !all.empty() && XML_Parse(parser, all.data(), static_cast<int>(all.size()), XML_TRUE) == XML_STATUS_OK;
  if (!parsed.WellFormed) {
    parsed.Error = all.empty() ? "missing or empty" : XML_ErrorString(XML_GetErrorCode(parser));
    parsed.Error += " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return parsed;
}

const std::string kPolicyDir = KAVELIN_POLICY_DIR;

// "key|value" for a single value, "key|*" for a list of values.
std::set<std::string> ValuesKavelinReads() {
  const std::string key = kPolicyKeyPath;
  std::set<std::string> values = {key + "|" + std::string(kProtectionLockedValue),
                                  key + "|" + std::string(kLocalRulesIgnoredValue)};
  for (const std::string_view name : kPolicySettingNames) values.insert(key + "|" + std::string(name));
  for (const std::string_view list : {kTrustedProgramsKey, kTrustedParentsKey, kBannedProgramsKey}) {
    values.insert(key + "\\" + std::string(list) + "|*");
  }
  return values;
}

// The same from the template: a policy's own valueName, its elements' valueNames, its lists.
std::set<std::string> ValuesOfTemplate(const Parsed& admx) {
  std::set<std::string> values;
  std::string policyKey;
  for (const Element& e : admx.Elements) {
    const auto attribute = [&e](const char* name) {
      const auto found = e.Attributes.find(name);
      return found == e.Attributes.end() ? std::string() : found->second;
    };
    if (e.Name == "policy") {
      policyKey = attribute("key");
      if (!attribute("valueName").empty()) values.insert(policyKey + "|" + attribute("valueName"));
    } else if (e.Name == "list") {
      EXPECT_EQ(attribute("explicitValue"), "true") << attribute("id") << ": a rule's label is its value's name";
      values.insert((attribute("key").empty() ? policyKey : attribute("key")) + "|*");
    } else if (!attribute("valueName").empty()) {
      values.insert((attribute("key").empty() ? policyKey : attribute("key")) + "|" + attribute("valueName"));
    }
  }
  return values;
}

// The names a document references as $(kind.name) in its attributes.
std::set<std::string> References(const Parsed& document, const std::string& kind) {
  std::set<std::string> names;
  const std::string open = "$(" + kind + ".";
  for (const Element& e : document.Elements) {
    for (const auto& [name, value] : e.Attributes) {
      if (value.rfind(open, 0) == 0 && value.back() == ')') {
        names.insert(value.substr(open.size(), value.size() - open.size() - 1));
      }
    }
  }
  return names;
}

std::set<std::string> Ids(const Parsed& document, const std::string& element) {
  std::set<std::string> ids;
  for (const Element& e : document.Elements) {
    if (e.Name == element) ids.insert(e.Attributes.at("id"));
  }
  return ids;
}

TEST(PolicyTemplate, DescribesExactlyTheValuesKavelinReads) {
  const Parsed admx = ParseXml(kPolicyDir + "/Kavelin.admx");
  ASSERT_TRUE(admx.WellFormed) << admx.Error;
  EXPECT_EQ(ValuesOfTemplate(admx), ValuesKavelinReads());
}

TEST(PolicyTemplate, EveryLanguageNamesEveryStringAndPresentation) {
  const Parsed admx = ParseXml(kPolicyDir + "/Kavelin.admx");
  ASSERT_TRUE(admx.WellFormed) << admx.Error;
  for (const char* language : {"en-US", "zh-CN"}) {
    SCOPED_TRACE(language);
    const Parsed adml = ParseXml(kPolicyDir + "/" + language + "/Kavelin.adml");
    ASSERT_TRUE(adml.WellFormed) << adml.Error;
    EXPECT_EQ(Ids(adml, "string"), References(admx, "string"));
    EXPECT_EQ(Ids(adml, "presentation"), References(admx, "presentation"));
    // Each presentation's controls name elements of the template.
    std::set<std::string> elementIds;
    for (const Element& e : admx.Elements) {
      if (e.Name == "list" || e.Name == "enum") elementIds.insert(e.Attributes.at("id"));
    }
    std::set<std::string> referenced;
    for (const Element& e : adml.Elements) {
      if (e.Attributes.count("refId") != 0) referenced.insert(e.Attributes.at("refId"));
    }
    EXPECT_EQ(referenced, elementIds);
  }
}

TEST(PolicyTemplate, AFaultyDocumentIsToldApart) {
  // The check itself: a document cut short is not well-formed.
  const std::string cut = ::testing::TempDir() + "/cut.admx";
  std::ofstream(cut) << "<policyDefinitions><policies>";
  EXPECT_FALSE(ParseXml(cut).WellFormed);
}

}  // namespace
}  // namespace kavelin
