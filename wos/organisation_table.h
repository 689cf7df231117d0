// The words of an address that tell which of its parts names the
// organisation (a university, an academy, a company, a hospital) and which
// a unit of it (a school, a department, a laboratory), in the languages EI's
// affiliations come in. Data only: wos/organisation.cpp reads it.
#pragma once

#include "text/primitives.h"

namespace ruvuvov1::Organisation {

// What a part of an address is, by the highest of its words: the higher,
// the likelier the part names the organisation of the paper.
enum class Kind : int {
    kNotTheOrganisation = -1,  // a ministry named beside a university
    kUnknown = 0,              // no word of the table: a name, a city
    kAcronym = 1,              // none either, but a name of three capitals or more («ETH Zurich», «CNRS»)
    kSubUnit = 2,              // a department, a school, a laboratory, a centre
    kInstitute = 3,            // an institute: the organisation where nothing higher is named
    kOrganisation = 4,         // a company, a hospital, a national laboratory
    kUniversity = 5,           // a university, an institute of technology, a polytechnic
    kUniversityHospital = 6,   // a hospital whose name holds a university's
    kAcademy = 7,              // an academy (of sciences), over its institutes
};

// Where in a part a phrase counts: anywhere, or only as its first words
// («School of …», but «Harvard Medical School» is a name).
enum class Place { kAnywhere, kAtStart };

// How a phrase's last word matches: as a whole word, or also as the end of
// a compound («Fachhochschule», «Universitätsklinikum»).
enum class Ending { kWord, kCompound };

struct Phrase {
    TextView words;  // lower case, single spaces, no periods at word ends
    Kind kind;
    Place place = Place::kAnywhere;
    Ending ending = Ending::kWord;
    bool hospital = false;  // a hospital: with a university's word it is kUniversityHospital
};

// Where phrases overlap, the longest that matches at a word is taken
// («institute of technology» over «institute», «state key laboratory»
// over «laboratory»).
inline constexpr Phrase kPhrases[] = {
    // academies, over their institutes and universities
    {u"academy", Kind::kAcademy},
    {u"academia", Kind::kAcademy},
    {u"accademia", Kind::kAcademy},
    {u"akademie", Kind::kAcademy},
    {u"académie", Kind::kAcademy},
    {u"akademia", Kind::kAcademy},
    // universities and their peers
    {u"university", Kind::kUniversity},
    {u"univ", Kind::kUniversity},
    {u"universität", Kind::kUniversity},
    {u"universitat", Kind::kUniversity},
    {u"université", Kind::kUniversity},
    {u"universite", Kind::kUniversity},
    {u"universidad", Kind::kUniversity},
    {u"università", Kind::kUniversity},
    {u"universita", Kind::kUniversity},
    {u"universiteit", Kind::kUniversity},
    {u"universidade", Kind::kUniversity},
    {u"uniwersytet", Kind::kUniversity},
    {u"univerzita", Kind::kUniversity},
    {u"universiti", Kind::kUniversity},
    {u"hochschule", Kind::kUniversity, Place::kAnywhere, Ending::kCompound},
    {u"institute of technology", Kind::kUniversity},
    {u"institut für technologie", Kind::kUniversity},
    {u"inst of technol", Kind::kUniversity},
    {u"inst of technology", Kind::kUniversity},
    {u"polytechnic", Kind::kUniversity},
    {u"politecnico", Kind::kUniversity},
    {u"politechnika", Kind::kUniversity},
    {u"polytechnique", Kind::kUniversity},
    {u"polytechnical", Kind::kUniversity},
    // hospitals, companies, national laboratories
    {u"hospital", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, true},
    {u"hôpital", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, true},
    {u"hopital", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, true},
    {u"ospedale", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, true},
    {u"klinikum", Kind::kOrganisation, Place::kAnywhere, Ending::kCompound, true},
    {u"infirmary", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, true},
    {u"national laboratory", Kind::kOrganisation},
    {u"national laboratories", Kind::kOrganisation},
    {u"national lab", Kind::kOrganisation},
    {u"co", Kind::kOrganisation},
    {u"co ltd", Kind::kOrganisation},
    {u"ltd", Kind::kOrganisation},
    {u"limited", Kind::kOrganisation},
    {u"inc", Kind::kOrganisation},
    {u"corp", Kind::kOrganisation},
    {u"corporation", Kind::kOrganisation},
    {u"company", Kind::kOrganisation},
    {u"gmbh", Kind::kOrganisation},
    {u"ag", Kind::kOrganisation},
    {u"s.a", Kind::kOrganisation},
    {u"s.p.a", Kind::kOrganisation},
    {u"s.r.l", Kind::kOrganisation},
    {u"b.v", Kind::kOrganisation},
    {u"n.v", Kind::kOrganisation},
    {u"llc", Kind::kOrganisation},
    {u"plc", Kind::kOrganisation},
    {u"group", Kind::kOrganisation},
    // institutes: the organisation where no academy or university is named
    {u"institute", Kind::kInstitute},
    {u"inst", Kind::kInstitute},
    {u"institut", Kind::kInstitute},
    {u"instituto", Kind::kInstitute},
    {u"istituto", Kind::kInstitute},
    // units of an organisation
    {u"department", Kind::kSubUnit},
    {u"dept", Kind::kSubUnit},
    {u"school of", Kind::kSubUnit},
    {u"school", Kind::kSubUnit, Place::kAtStart},
    {u"graduate school", Kind::kSubUnit},
    {u"college of", Kind::kSubUnit},
    {u"college", Kind::kSubUnit, Place::kAtStart},
    {u"faculty", Kind::kSubUnit},
    {u"division", Kind::kSubUnit},
    {u"laboratory", Kind::kSubUnit},
    {u"laboratories", Kind::kSubUnit},
    {u"lab", Kind::kSubUnit},
    {u"key laboratory", Kind::kSubUnit},
    {u"key lab", Kind::kSubUnit},
    {u"state key laboratory", Kind::kSubUnit},
    {u"center", Kind::kSubUnit},
    {u"centre", Kind::kSubUnit},
    {u"lehrstuhl", Kind::kSubUnit},
    {u"laboratoire", Kind::kSubUnit},
    {u"departamento", Kind::kSubUnit},
    {u"dipartimento", Kind::kSubUnit},
    {u"département", Kind::kSubUnit},
    {u"institut für", Kind::kSubUnit},
    {u"fachbereich", Kind::kSubUnit},
    {u"abteilung", Kind::kSubUnit},
    // named beside an organisation, never the paper's own
    {u"ministry of education", Kind::kNotTheOrganisation},
    {u"ministry", Kind::kNotTheOrganisation},
};

// Company forms that an address writes after a comma («Huawei Technologies
// Co., Ltd.»): such a part belongs to the part before it.
inline constexpr TextView kCompanySuffixes[] = {u"ltd", u"co ltd", u"inc", u"llc", u"corp", u"gmbh", u"ag", u"s.a",
                                                u"s.p.a", u"s.r.l", u"plc", u"limited", u"b.v", u"n.v"};

}  // namespace ruvuvov1::Organisation
