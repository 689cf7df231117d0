#include "wos/organisation.h"

#include "test_folder.h"
#include "wos/address_form.h"
#include "wos/affiliation_linker.h"

#include <gtest/gtest.h>

#include "ei/entities.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace ruvuvov1 {
namespace {

using testing::S;
using testing::T;

// Affiliations as EI writes them, and as WOS writes them: the organisation
// first, the parts before it in their order, the city with its postcode.
// Those that name no organisation, or name it first, keep their order.
TEST(Organisation, EachAddressNamesItsOrganisationFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"School of Materials Science and Engineering, Harbin Institute of Technology, Harbin; 150001, China",
         "Harbin Institute of Technology, School of Materials Science and Engineering, Harbin 150001, Peoples R China."},
        {"Institute of Process Engineering, Chinese Academy of Sciences, Beijing; 100190, China",
         "Chinese Academy of Sciences, Institute of Process Engineering, Beijing 100190, Peoples R China."},
        {"Institute of Physics, Chinese Academy of Sciences, Beijing; 100190, China",
         "Chinese Academy of Sciences, Institute of Physics, Beijing 100190, Peoples R China."},
        {"State Key Laboratory of Catalysis, Dalian Institute of Chemical Physics, Chinese Academy of Sciences, Dalian; 116023, China",
         "Chinese Academy of Sciences, State Key Laboratory of Catalysis, Dalian Institute of Chemical Physics, Dalian 116023, Peoples R China."},
        {"University of Chinese Academy of Sciences, Beijing; 100049, China",
         "University of Chinese Academy of Sciences, Beijing 100049, Peoples R China."},
        {"Department of Physics, Tsinghua University, Beijing; 100084, China",
         "Tsinghua University, Department of Physics, Beijing 100084, Peoples R China."},
        {"College of Computer Science, Zhejiang University, Hangzhou; 310027, China",
         "Zhejiang University, College of Computer Science, Hangzhou 310027, Peoples R China."},
        {"School of Electrical Engineering, Xi'an Jiaotong University, Xi'an; 710049, China",
         "Xi'an Jiaotong University, School of Electrical Engineering, Xi'an 710049, Peoples R China."},
        {"Key Laboratory of Advanced Materials (Ministry of Education), School of Materials Science and Engineering, Tsinghua University, Beijing; 100084, China",
         "Tsinghua University, Key Laboratory of Advanced Materials (Ministry of Education), School of Materials Science and Engineering, Beijing 100084, Peoples R China."},
        {"Key Laboratory of Thermal Science and Power Engineering of Ministry of Education, Tsinghua University, Beijing; 100084, China",
         "Tsinghua University, Key Laboratory of Thermal Science and Power Engineering of Ministry of Education, Beijing 100084, Peoples R China."},
        {"State Key Laboratory of Power Systems, Department of Electrical Engineering, Tsinghua University, Beijing; 100084, China",
         "Tsinghua University, State Key Laboratory of Power Systems, Department of Electrical Engineering, Beijing 100084, Peoples R China."},
        {"Shanghai Jiao Tong University, Shanghai; 200240, China",
         "Shanghai Jiao Tong University, Shanghai 200240, Peoples R China."},
        {"Tsinghua University, Beijing; 100084, China",
         "Tsinghua University, Beijing 100084, Peoples R China."},
        {"Graduate School at Shenzhen, Tsinghua University, Shenzhen; 518055, China",
         "Tsinghua University, Graduate School at Shenzhen, Shenzhen 518055, Peoples R China."},
        {"School of Mechanical Engineering, Beijing Institute of Technology, Beijing; 100081, China",
         "Beijing Institute of Technology, School of Mechanical Engineering, Beijing 100081, Peoples R China."},
        {"College of Mechanical and Electrical Engineering, Harbin Engineering University, Harbin; 150001, China",
         "Harbin Engineering University, College of Mechanical and Electrical Engineering, Harbin 150001, Peoples R China."},
        {"Beijing National Laboratory for Molecular Sciences, Institute of Chemistry, Chinese Academy of Sciences, Beijing; 100190, China",
         "Chinese Academy of Sciences, Beijing National Laboratory for Molecular Sciences, Institute of Chemistry, Beijing 100190, Peoples R China."},
        {"Huawei Technologies Co., Ltd., Shenzhen; 518129, China",
         "Huawei Technologies Co Ltd, Shenzhen 518129, Peoples R China."},
        {"State Grid Corporation of China, Beijing; 100031, China",
         "State Grid Corporation of China, Beijing 100031, Peoples R China."},
        {"China Electric Power Research Institute, Beijing; 100192, China",
         "China Electric Power Research Institute, Beijing 100192, Peoples R China."},
        {"Research and Development Center, Baoshan Iron and Steel Co., Ltd., Shanghai; 201900, China",
         "Baoshan Iron and Steel Co Ltd, Research and Development Center, Shanghai 201900, Peoples R China."},
        {"Department of Cardiology, Peking University Third Hospital, Beijing; 100191, China",
         "Peking University Third Hospital, Department of Cardiology, Beijing 100191, Peoples R China."},
        {"Department of Radiology, Tongji Hospital, Tongji Medical College, Huazhong University of Science and Technology, Wuhan; 430030, China",
         "Huazhong University of Science and Technology, Department of Radiology, Tongji Hospital, Tongji Medical College, Wuhan 430030, Peoples R China."},
        {"Department of Neurology, Xuanwu Hospital, Capital Medical University, Beijing; 100053, China",
         "Capital Medical University, Department of Neurology, Xuanwu Hospital, Beijing 100053, Peoples R China."},
        {"Department of Surgery, Massachusetts General Hospital, Boston; MA; 02114, United States",
         "Massachusetts General Hospital, Department of Surgery, Boston, MA 02114, USA."},
        {"Argonne National Laboratory, Lemont; IL; 60439, United States",
         "Argonne National Laboratory, Lemont, IL 60439, USA."},
        {"Materials Science Division, Lawrence Berkeley National Laboratory, Berkeley; CA; 94720, United States",
         "Lawrence Berkeley National Laboratory, Materials Science Division, Berkeley, CA 94720, USA."},
        {"Department of Chemistry, Stanford University, Stanford; CA; 94305, United States",
         "Stanford University, Department of Chemistry, Stanford, CA 94305, USA."},
        {"Department of Electrical Engineering and Computer Science, Massachusetts Institute of Technology, Cambridge; MA; 02139, United States",
         "Massachusetts Institute of Technology, Department of Electrical Engineering and Computer Science, Cambridge, MA 02139, USA."},
        {"David R. Cheriton School of Computer Science, University of Waterloo, Waterloo; ON; N2L 3G1, Canada",
         "University of Waterloo, David R Cheriton School of Computer Science, Waterloo, ON N2L 3G1, Canada."},
        {"Department of Computer Science, ETH Zurich, Zurich; 8092, Switzerland",
         "ETH Zurich, Department of Computer Science, Zurich 8092, Switzerland."},
        {"Institut für Physik, Universität Augsburg, Augsburg; 86159, Germany",
         "Universität Augsburg, Institut für Physik, Augsburg 86159, Germany."},
        {"Lehrstuhl für Technische Chemie, Technische Universität München, Garching; 85748, Germany",
         "Technische Universität München, Lehrstuhl für Technische Chemie, Garching 85748, Germany."},
        {"Institut für Angewandte Physik, Karlsruher Institut für Technologie, Karlsruhe; 76131, Germany",
         "Karlsruher Institut für Technologie, Institut für Angewandte Physik, Karlsruhe 76131, Germany."},
        {"Fakultät für Maschinenbau, Hochschule München, München; 80335, Germany",
         "Hochschule München, Fakultät für Maschinenbau, München 80335, Germany."},
        {"Fraunhofer Institute for Solar Energy Systems ISE, Freiburg; 79110, Germany",
         "Fraunhofer Institute for Solar Energy Systems ISE, Freiburg 79110, Germany."},
        {"Max Planck Institute for Solid State Research, Stuttgart; 70569, Germany",
         "Max Planck Institute for Solid State Research, Stuttgart 70569, Germany."},
        {"Siemens AG, Erlangen; 91058, Germany",
         "Siemens AG, Erlangen 91058, Germany."},
        {"Robert Bosch GmbH, Renningen; 71272, Germany",
         "Robert Bosch GmbH, Renningen 71272, Germany."},
        {"Laboratoire de Physique des Solides, CNRS, Université Paris-Saclay, Orsay; 91405, France",
         "Université Paris-Saclay, Laboratoire de Physique des Solides, CNRS, Orsay 91405, France."},
        {"Institut Néel, CNRS, Université Grenoble Alpes, Grenoble; 38000, France",
         "Université Grenoble Alpes, Institut Néel, CNRS, Grenoble 38000, France."},
        {"Département de Génie Mécanique, École Polytechnique de Montréal, Montréal; QC; H3C 3A7, Canada",
         "École Polytechnique de Montréal, Département de Génie Mécanique, Montréal, QC H3C 3A7, Canada."},
        {"Departamento de Física, Universidad de Chile, Santiago, Chile",
         "Universidad de Chile, Departamento de Física, Santiago, Chile."},
        {"Departamento de Ingeniería Química, Universidad Complutense de Madrid, Madrid; 28040, Spain",
         "Universidad Complutense de Madrid, Departamento de Ingeniería Química, Madrid 28040, Spain."},
        {"Instituto de Ciencia de Materiales de Madrid, CSIC, Madrid; 28049, Spain",
         "Instituto de Ciencia de Materiales de Madrid, CSIC, Madrid 28049, Spain."},
        {"Dipartimento di Fisica, Università di Roma La Sapienza, Roma; 00185, Italy",
         "Università di Roma La Sapienza, Dipartimento di Fisica, Roma 00185, Italy."},
        {"Dipartimento di Elettronica, Politecnico di Milano, Milano; 20133, Italy",
         "Politecnico di Milano, Dipartimento di Elettronica, Milano 20133, Italy."},
        {"Department of Mechanical Engineering, Imperial College London, London; SW7 2AZ, United Kingdom",
         "Imperial College London, Department of Mechanical Engineering, London SW7 2AZ, United Kingdom."},
        {"Faculty of Engineering, University of Tokyo, Tokyo; 113-8656, Japan",
         "University of Tokyo, Faculty of Engineering, Tokyo 113-8656, Japan."},
        {"Graduate School of Informatics, Kyoto University, Kyoto; 606-8501, Japan",
         "Kyoto University, Graduate School of Informatics, Kyoto 606-8501, Japan."},
        {"Department of Electrical Engineering, Seoul National University, Seoul; 08826, Korea, Republic of",
         "Seoul National University, Department of Electrical Engineering, Seoul 08826, South Korea."},
        {"Samsung Advanced Institute of Technology, Suwon; 16678, Korea, Republic of",
         "Samsung Advanced Institute of Technology, Suwon 16678, South Korea."},
        {"Faculty of Electrical Engineering, Czech Technical University in Prague, Prague; 166 27, Czech Republic",
         "Czech Technical University in Prague, Faculty of Electrical Engineering, Prague 166 27, Czech Republic."},
        {"Institute of Informatics, University of Warsaw, Warsaw; 02-097, Poland",
         "University of Warsaw, Institute of Informatics, Warsaw 02-097, Poland."},
        {"Wydział Fizyki, Uniwersytet Warszawski, Warszawa; 02-093, Poland",
         "Uniwersytet Warszawski, Wydział Fizyki, Warszawa 02-093, Poland."},
        {"Faculty of Applied Sciences, Delft University of Technology, Delft; 2628 CD, Netherlands",
         "Delft University of Technology, Faculty of Applied Sciences, Delft 2628 CD, Netherlands."},
        {"Department of Physics, Universidade de São Paulo, São Paulo; 05508-090, Brazil",
         "Universidade de São Paulo, Department of Physics, São Paulo 05508-090, Brazil."},
        {"Indian Institute of Technology Bombay, Mumbai; 400076, India",
         "Indian Institute of Technology Bombay, Mumbai 400076, India."},
        {"Department of Chemistry, Indian Institute of Technology Madras, Chennai; 600036, India",
         "Indian Institute of Technology Madras, Department of Chemistry, Chennai 600036, India."},
        {"School of Engineering, Nanyang Technological University, Singapore; 639798, Singapore",
         "Nanyang Technological University, School of Engineering, Singapore 639798, Singapore."},
        {"Lab A, Town",
         "Lab A, Town."},
        {"Department of Physics, Zurich; 8092, Switzerland",
         "Department of Physics, Zurich 8092, Switzerland."},
        {"School A, Town, State, Germany",
         "School A, Town, State, Germany."},
        {"National Center for Nanoscience and Technology, Beijing; 100190, China",
         "National Center for Nanoscience and Technology, Beijing 100190, Peoples R China."},
        {"Beijing Key Laboratory of Environmental Science and Engineering, Beijing; 100081, China",
         "Beijing Key Laboratory of Environmental Science and Engineering, Beijing 100081, Peoples R China."},
        {"Shenzhen Institutes of Advanced Technology, Chinese Academy of Sciences, Shenzhen; 518055, China",
         "Chinese Academy of Sciences, Shenzhen Institutes of Advanced Technology, Shenzhen 518055, Peoples R China."},
    };
    for (const auto& [address, wos] : cases) EXPECT_EQ(S(AddressForm::Wos(T(address))), wos) << address;
}

// What WOS makes of the organisations EI's addresses name: a state or a
// county is no company, a group or a unit number ranks below what holds
// it, a college after a name, a museum, a research organisation, a company
// and a centre standing alone are organisations (C3 their WOS names), a
// campus is in its university's name; letter postcodes, lower-case
// countries and US addresses without a country as WOS writes them.
TEST(Organisation, EveryOrganisationFirstAndInC3) {
    struct Case {
        const char* address;
        const char* wos;
        const char* c3;
    };
    const Case cases[] = {
        {"National Renewable Energy Laboratory, Golden; CO; 80401, United States",
         "National Renewable Energy Laboratory, Golden, CO 80401, USA.", "National Renewable Energy Laboratory"},
        {"Physical Measurement Laboratory, National Institute of Standards and Technology, Boulder; CO; 80305, United States",
         "National Institute of Standards and Technology, Physical Measurement Laboratory, Boulder, CO 80305, USA.",
         "National Institute of Standards and Technology"},
        {"Tyndall National Institute, Lee Maltings, Co. Cork; T12 R5CP, Ireland",
         "Tyndall National Institute, Lee Maltings, Co Cork T12 R5CP, Ireland.", "Tyndall National Institute"},
        {"Theory Group, Lawrence Berkeley National Laboratory, Berkeley; CA; 94720, United States",
         "Lawrence Berkeley National Laboratory, Theory Group, Berkeley, CA 94720, USA.",
         "Lawrence Berkeley National Laboratory"},
        {"Computational Materials Design Group, Max Planck Institute for Iron Research, Düsseldorf; 40237, Germany",
         "Max Planck Institute for Iron Research, Computational Materials Design Group, Düsseldorf 40237, Germany.",
         "Max Planck Institute for Iron Research"},
        {"Laboratoire de Physique des Solides, UMR 8502, CNRS, Orsay; 91405, France",
         "CNRS, Laboratoire de Physique des Solides, UMR 8502, Orsay 91405, France.", "CNRS"},
        {"Department of Physics, Imperial College London, London; SW7 2AZ, United Kingdom",
         "Imperial College London, Department of Physics, London SW7 2AZ, United Kingdom.", "Imperial College London"},
        {"Boston College, Chestnut Hill; MA; 02467, United States", "Boston College, Chestnut Hill, MA 02467, USA.",
         "Boston College"},
        {"Department of War Studies, King's College London, London, United Kingdom",
         "King's College London, Department of War Studies, London, United Kingdom.", "King's College London"},
        {"College of Materials, Zhejiang University, Hangzhou; 310027, China",
         "Zhejiang University, College of Materials, Hangzhou 310027, Peoples R China.", "Zhejiang University"},
        {"Astrophysics Department, American Museum of Natural History, New York; NY; 10024, United States",
         "American Museum of Natural History, Astrophysics Department, New York, NY 10024, USA.",
         "American Museum of Natural History"},
        {"Huawei Technologies, Hangzhou, China", "Huawei Technologies, Hangzhou, Peoples R China.", "Huawei Technologies"},
        {"Huawei Technologies, Co., Ltd., Shenzhen; 518129, China", "Huawei Technologies Co Ltd, Shenzhen 518129, Peoples R China.",
         "Huawei Technologies Co Ltd"},
        {"State Grid Jiangsu Electric Power Co., Ltd. Research Institute, Nanjing; 211103, China",
         "State Grid Jiangsu Electric Power Co Ltd, Research Institute, Nanjing 211103, Peoples R China.",
         "State Grid Jiangsu Electric Power Co Ltd"},
        {"Alibaba Group, Hangzhou; 311121, China", "Alibaba Group, Hangzhou 311121, Peoples R China.", "Alibaba Group"},
        {"NSF Center for Adaptive Optics", "NSF Center for Adaptive Optics.", "NSF Center for Adaptive Optics"},
        {"State Key Lab. of CAD and CG, China", "State Key Lab of CAD and CG, Peoples R China.", "State Key Lab of CAD and CG"},
        {"Universitätsklinik und Poliklinik für Orthopädie und Physikalische Medizin, Magdeburger Straße 22, D-06112 Halle, germany",
         "Universitätsklinik und Poliklinik für Orthopädie und Physikalische Medizin, Magdeburger Straße 22, D-06112 Halle, Germany.",
         "Universitätsklinik und Poliklinik für Orthopädie und Physikalische Medizin"},
        {"IBM Research, Yorktown Heights; NY; 10598, United States", "IBM Research, Yorktown Heights, NY 10598, USA.",
         "IBM Research"},
        {"Microsoft Research Asia, Beijing; 100080, China", "Microsoft Research Asia, Beijing 100080, Peoples R China.",
         "Microsoft Research Asia"},
        {"Nokia Bell Labs, Murray Hill; NJ; 07974, United States", "Nokia Bell Labs, Murray Hill, NJ 07974, USA.",
         "Nokia Bell Labs"},
        {"Commonwealth Scientific and Industrial Research Organisation (CSIRO), Clayton; VIC; 3168, Australia",
         "Commonwealth Scientific and Industrial Research Organisation (CSIRO), Clayton, VIC, 3168, Australia.",
         "Commonwealth Scientific and Industrial Research Organisation (CSIRO)"},
        {"Department of Chemistry, University of California, Berkeley, Berkeley; CA; 94720, United States",
         "University of California, Department of Chemistry, Berkeley, CA 94720, USA.", "University of California Berkeley"},
        // The campus is the city: it stays where the city stands, and only C3 joins it to the university.
        {"Department of Physics, University of Texas, Houston; TX; 77030, United States",
         "University of Texas, Department of Physics, Houston, TX 77030, USA.", "University of Texas Houston"},
        {"Department of Mechanical Engineering, University of Colorado, Boulder; CO; 80309, United States",
         "University of Colorado, Department of Mechanical Engineering, Boulder, CO 80309, USA.", "University of Colorado Boulder"},
        {"Department of Information Technologies, Abo Akademi, Turku; 20500, Finland",
         "Abo Akademi, Department of Information Technologies, Turku 20500, Finland.", "Abo Akademi"},
        {"David R. Cheriton School of Computer Science, University of Waterloo, Waterloo; ON; N2L 3G1, Canada",
         "University of Waterloo, David R Cheriton School of Computer Science, Waterloo, ON N2L 3G1, Canada.",
         "University of Waterloo"},
        {"School A, Beijing; 100084, Tsinghua University, China", "Tsinghua University, School A, Beijing 100084, Peoples R China.",
         "Tsinghua University"},
        {"Lawrence Livermore National Laboratory, 7000 East Ave., Livermore, CA 94551",
         "Lawrence Livermore National Laboratory, 7000 East Ave, Livermore, CA 94551, USA.",
         "Lawrence Livermore National Laboratory"},
        {"Department of Physics, Zurich; 8092, Switzerland", "Department of Physics, Zurich 8092, Switzerland.", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(AddressForm::Wos(T(c.address))), c.wos) << c.address;
        OutputLines c3;
        AffiliationLinker::AppendC3Line(T(std::string("(1) ") + c.address), c3);
        EXPECT_EQ(S(c3.text), *c.c3 ? std::string("C3 ") + c.c3 + "\r\n" : "") << c.address;
    }
}

// Real affiliations from a real export and the service's own test records,
// compared as the reader compares them: accents decoded, periods
// dropped, case and the space before a comma aside.
TEST(Organisation, RealAffiliationsNameTheirOrganisationFirstAndInC3) {
    std::ifstream real(std::filesystem::path(RUVUVOV1_REAL_EXPORTS) / "affiliations-real.txt");
    if (!real) GTEST_SKIP() << "no real exports beside the project";
    auto compared = [](const std::string& text) {
        std::string out = std::regex_replace(text, std::regex(" +,"), ",");
        out.erase(std::remove(out.begin(), out.end(), '.'), out.end());
        std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        return out;
    };
    int addresses = 0, first = 0, named = 0;
    std::string shown;
    for (std::string line; std::getline(real, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t tab = line.find('\t');
        Text address = DecodeEntities(T(line.substr(0, tab)));
        std::string want = compared(S(DecodeEntities(T(tab == std::string::npos ? "" : line.substr(tab + 1)))));
        std::string wos = compared(S(AddressForm::Wos(address)));
        OutputLines c3;
        AffiliationLinker::AppendC3Line(u"(1) " + address, c3);
        std::string got = compared(S(c3.text));
        ++addresses;
        bool isFirst = wos.rfind(want + ",", 0) == 0 || wos == want;
        bool isNamed = got == (want.empty() ? "" : "c3 " + want + "\r\n");
        first += isFirst;
        named += isNamed;
        if (!isFirst || !isNamed) shown += S(address) + "\n  " + wos + "\n  " + got + "\n";
    }
    EXPECT_EQ(addresses, 38);
    EXPECT_GE(first, 37) << shown;
    EXPECT_GE(named, 37) << shown;
}

TEST(Organisation, KindsOfParts) {
    using Organisation::Kind;
    const std::pair<const char*, Kind> cases[] = {
        {"Chinese Academy of Sciences", Kind::kAcademy},
        {"Peking University Third Hospital", Kind::kUniversityHospital},
        {"Tsinghua Univ.", Kind::kUniversity},
        {"Harbin Institute of Technology", Kind::kUniversity},
        {"Fachhochschule Aachen", Kind::kUniversity},
        {"Humboldt-Universität zu Berlin", Kind::kUniversity},
        {"Xuanwu Hospital", Kind::kOrganisation},
        {"Huawei Technologies Co., Ltd.", Kind::kOrganisation},
        {"Argonne National Laboratory", Kind::kOrganisation},
        {"Institute of Physics", Kind::kInstitute},
        {"State Key Laboratory of Catalysis", Kind::kCentre},
        {"School of Physics", Kind::kSubUnit},
        {"Harvard Medical School", Kind::kUnknown},
        {"Institut für Physik", Kind::kSubUnit},
        {"Ministry of Education", Kind::kNotTheOrganisation},
        {"ETH Zurich", Kind::kAcronym},
        {"Beijing", Kind::kUnknown},
        {"", Kind::kUnknown},
    };
    for (const auto& [part, kind] : cases) EXPECT_EQ(Organisation::KindOf(T(part)), kind) << part;
}

// C3: each record's organisations in the addresses' order, each once.
TEST(Organisation, TheC3LineListsEachOrganisationOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"(1) School of Physics, Peking University, Beijing; 100871, China; (2) Institute of Physics, Chinese Academy of "
         "Sciences, Beijing; 100190, China; (3) Department of Chemistry, Peking University, Beijing; 100871, China",
         "C3 Peking University; Chinese Academy of Sciences\r\n"},
        {"(1) Huawei Technologies Co., Ltd., Shenzhen; 518129, China", "C3 Huawei Technologies Co Ltd\r\n"},
        {"(1) Dept. of Physics, Tsinghua Univ., Beijing; 100084, China", "C3 Tsinghua Univ\r\n"},
        // One organisation however EI spelt it: once, after the text is normalised.
        {"(1) Dept. of Physics, Tsinghua Univ., Beijing; 100084, China; (2) Lab B, Tsinghua Univ, Beijing; 100084, China; "
         "(3) Institute C, Chinese  Academy of Sciences, Beijing; (4) Institute D, Chinese Academy of Sciences, Beijing",
         "C3 Tsinghua Univ; Chinese Academy of Sciences\r\n"},
        // Two addresses in one bracket, joined by «;» after the first one's country.
        {"(1) School A, Tsinghua University, Beijing; 100084, China; Institute B, Chinese Academy of Sciences, Beijing; "
         "100190, China",
         "C3 Tsinghua University; Chinese Academy of Sciences\r\n"},
        {"(1) Lab A, Town; (2) Department of Physics, Zurich; 8092, Switzerland", "C3 Lab A\r\n"},
        {"", ""},
    };
    for (const auto& [affiliations, line] : cases) {
        OutputLines out;
        AffiliationLinker::AppendC3Line(T(affiliations), out);
        EXPECT_EQ(S(out.text), line) << affiliations;
    }
}

}  // namespace
}  // namespace ruvuvov1
