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
    kSubUnit = 2,              // a department, a school, a faculty, a unit number («UMR 8502»)
    kCentre = 3,               // a centre or a laboratory: a unit, or the organisation where it stands alone
    kGroup = 4,                // a group or a team: below any organisation; a company group where none is named
    kInstitute = 5,            // an institute, a college, a museum: the organisation where nothing higher is named
    kOrganisation = 6,         // a company, a hospital, a national laboratory
    kUniversity = 7,           // a university, an institute of technology, a polytechnic
    kUniversityHospital = 8,   // a hospital whose name holds a university's
    kAcademy = 9,              // an academy (of sciences), over its institutes
};

// Where in a part a phrase counts: anywhere, or only as its first words
// («School of …», but «Harvard Medical School» is a name).
enum class Place { kAnywhere, kAtStart };

// How a phrase's last word matches: as a whole word, or also as the end of
// a compound («Fachhochschule», «Universitätsklinikum»).
enum class Ending { kWord, kCompound };

// Whether a phrase counts wherever it stands, or only after a name, in a part
// that does not begin with a unit: a company's legal form («Huawei
// Technologies Co., Ltd.», not «CO» for Colorado nor «Co. Cork») and the
// words that end a company's or a research organisation's name («IBM
// Research», not «Department of Information Technologies»).
enum class After { kAnything, kName };

struct Phrase {
    TextView words;  // lower case, single spaces, no periods at word ends
    Kind kind;
    Place place = Place::kAnywhere;
    Ending ending = Ending::kWord;
    bool hospital = false;  // a hospital: with a university's word it is kUniversityHospital
    After after = After::kAnything;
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
    {u"akademi", Kind::kAcademy},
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
    {u"klinik", Kind::kOrganisation, Place::kAnywhere, Ending::kCompound, true},
    {u"infirmary", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, true},
    {u"national laboratory", Kind::kOrganisation},
    {u"national laboratories", Kind::kOrganisation},
    {u"national lab", Kind::kOrganisation},
    {u"co", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"co ltd", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"ltd", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"limited", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"inc", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"corp", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"corporation", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"company", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"gmbh", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"ag", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"s.a", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"s.p.a", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"s.r.l", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"b.v", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"n.v", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"llc", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"plc", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"technologies", Kind::kOrganisation, Place::kAnywhere, Ending::kWord, false, After::kName},
    // research organisations, museums, colleges: the organisation where nothing higher is named
    {u"research", Kind::kInstitute, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"labs", Kind::kInstitute, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"organisation", Kind::kInstitute, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"organization", Kind::kInstitute, Place::kAnywhere, Ending::kWord, false, After::kName},
    {u"museum", Kind::kInstitute},
    {u"muséum", Kind::kInstitute},
    {u"musée", Kind::kInstitute},
    {u"museo", Kind::kInstitute},
    // groups and teams, below the organisation that holds them
    {u"group", Kind::kGroup},
    {u"team", Kind::kGroup},
    {u"équipe", Kind::kGroup},
    // institutes: the organisation where no academy or university is named
    {u"institute", Kind::kInstitute},
    {u"inst", Kind::kInstitute},
    {u"institut", Kind::kInstitute},
    {u"instituto", Kind::kInstitute},
    {u"istituto", Kind::kInstitute},
    // units of an organisation; a college where it begins a part («College
    // of Materials»), the organisation where it follows a name («Imperial
    // College London», «Boston College»): of two phrases as long, the first here counts
    {u"department", Kind::kSubUnit},
    {u"dept", Kind::kSubUnit},
    {u"school of", Kind::kSubUnit},
    {u"school", Kind::kSubUnit, Place::kAtStart},
    {u"graduate school", Kind::kSubUnit},
    {u"college of", Kind::kSubUnit, Place::kAtStart},
    {u"college", Kind::kSubUnit, Place::kAtStart},
    {u"college", Kind::kInstitute},
    {u"faculty", Kind::kSubUnit},
    {u"division", Kind::kSubUnit},
    {u"lehrstuhl", Kind::kSubUnit},
    {u"departamento", Kind::kSubUnit},
    {u"dipartimento", Kind::kSubUnit},
    {u"département", Kind::kSubUnit},
    {u"institut für", Kind::kSubUnit},
    {u"fachbereich", Kind::kSubUnit},
    {u"abteilung", Kind::kSubUnit},
    // the numbers of research units («UMR 8502», «UPR 3079»)
    {u"umr", Kind::kSubUnit},
    {u"upr", Kind::kSubUnit},
    {u"fre", Kind::kSubUnit},
    {u"usr", Kind::kSubUnit},
    {u"ums", Kind::kSubUnit},
    {u"erl", Kind::kSubUnit},
    // centres and laboratories, which may stand alone
    {u"laboratory", Kind::kCentre},
    {u"laboratories", Kind::kCentre},
    {u"lab", Kind::kCentre},
    {u"key laboratory", Kind::kCentre},
    {u"key lab", Kind::kCentre},
    {u"state key laboratory", Kind::kCentre},
    {u"state key lab", Kind::kCentre},
    {u"center", Kind::kCentre},
    {u"centre", Kind::kCentre},
    {u"laboratoire", Kind::kCentre},
    // named beside an organisation, never the paper's own
    {u"ministry of education", Kind::kNotTheOrganisation},
    {u"ministry", Kind::kNotTheOrganisation},
};

// Company forms that an address writes after a comma («Huawei Technologies,
// Co., Ltd.»): such a part belongs to the part before it, and so does one
// that begins a part («…Power Co., Ltd. Research Institute»). Two capitals
// alone are a state or a province («Golden; CO; 80401»), never one of these.
inline constexpr TextView kCompanySuffixes[] = {u"ltd", u"co ltd", u"co", u"inc", u"llc", u"corp", u"gmbh", u"ag", u"s.a",
                                                u"s.p.a", u"s.r.l", u"plc", u"limited", u"b.v", u"n.v"};

// The universities of several campuses whose campus WOS writes in their
// name («University of California, Berkeley» → «University of California
// Berkeley»), lower case, single spaces.
inline constexpr TextView kCampusSystems[] = {
    u"university of california", u"university of texas",  u"university of wisconsin", u"university of massachusetts",
    u"university of illinois",   u"university of colorado", u"university of maryland", u"university of north carolina",
    u"university of missouri",   u"university of nebraska", u"university of hawaii",   u"state university of new york",
    u"city university of new york", u"university of michigan", u"university of minnesota", u"university of tennessee",
};

// Names that name no one organisation by themselves, as they begin (lower
// case, «The» aside): many cities have an «Institute of Physics», a «School
// of Medicine». Such an organisation is told from others by its place.
inline constexpr TextView kGenericStarts[] = {
    u"institute of ",  u"school of ",     u"college of ",    u"department of ",  u"faculty of ",
    u"laboratory of ", u"center for ",    u"centre for ",    u"research institute of ", u"key laboratory of ",
    u"graduate school of ", u"division of ", u"academy of ",
};
// Hospitals named by their number or by the people they serve («First People's Hospital»).
inline constexpr TextView kGenericHospitals[] = {u"people's hospital", u"peoples hospital", u"affiliated hospital",
                                                 u"first hospital", u"second hospital", u"third hospital",
                                                 u"central hospital", u"children's hospital"};

}  // namespace ruvuvov1::Organisation
