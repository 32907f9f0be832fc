// Special elements of family 10 (prefix SP): the group reader with its data
// records, matrix file, lift-off coefficients, refusals and printout; the
// element routine against hand-computed matrices and products for every
// kind (R, M, A, T, D); the reactions printer.
#include "families/joints/family10.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/unformatted_records.hpp"
#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// The symmetric 4 x 4 matrix of the tests, packed by columns (10 terms).
const double kPacked[10] = {4.0, -1.0, 5.0, 0.5, -2.0, 6.0, 1.5, 0.25, -3.0, 7.0};

// The packed array holds the upper triangle column by column, so term (i, j) with i <= j sits at
// zero-based index j(j-1)/2 + i - 1. Indices below the diagonal are swapped first: full(3, 2)
// becomes (2, 3), index 3 + 2 - 1 = 4, which is -2.0.
double full(int32_t i, int32_t j) {
    if (i > j) std::swap(i, j);
    return kPacked[j * (j - 1) / 2 + i - 1];
}

// K u with the full matrix built from the packed terms, by hand.
std::vector<double> k_times(const std::vector<double> &u) {
    // Works from kPacked alone and never calls elem10, so it gives the element tests an
    // independent reference. For kU the first component is 0.4 + 0.2 + 0.15 + 0.075 = 0.825.
    std::vector<double> f(4, 0.0);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) f[i - 1] += full(i, j) * u[j - 1];
    return f;
}

const std::vector<double> kU = {0.1, -0.2, 0.3, 0.05};

// Writes the packed terms (or the first `count` of them) as one record of
// the unformatted file `name` on unit 30.
void write_matrix_file(const std::string &name, int32_t count, bool keep_open = false) {
    IoOpenSpec spec;
    spec.name = name;
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    // A count of 0 leaves a file that exists but has no record, which is how the empty-file case
    // is made.
    if (count > 0) {
        FArray<double> terms(count);
        for (int32_t k = 1; k <= count; ++k) terms(k) = kPacked[k - 1];
        int32_t status = 0;
        elr8sq(30, terms.view(), count, 2, status);
    }
    // With keep_open the unit stays connected so that an element can read from it, and the caller
    // must then close unit 30. Group tests leave it closed because the reader opens the file by
    // name.
    if (!keep_open) io_close(30);
}

// ----------------------------------------------------------- group reader

class Family10Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family10Groups() : GroupWork(2) {}

    // Two elements of two nodes (1-2 and 3-4) of the given types in group 1.
    void mesh(const std::string &t1, const std::string &t2, int32_t mexe, int32_t nodes2 = 2) {
        // Element e owns the entries kpnte(e) to kpnte(e + 1) - 1 of knte. With nodes2 = 3 the
        // last pointer becomes 6 and the second element takes nodes 3, 4 and 5, which gives a
        // group with unequal node counts.
        elem.nelt = 2;
        for (int32_t i = 1; i <= 8; ++i) knte(i) = i;
        kpnte(1) = 1;
        kpnte(2) = 3;
        kpnte(3) = 3 + nodes2;
        kpgre(1) = kpgre(2) = 1;
        ktype(1) = fixed8(t1);
        ktype(2) = fixed8(t2);
        // The fill values -7 and -1.0 mark entries the reader has not written; the tests look for
        // them just past the last stored term.
        kprop.fill(-7);
        // Marks the group as active. It has to follow the fill, and a test that wants an inactive
        // group must clear it after calling mesh.
        kprop(elem.ncg - 1) = 1;
        vprop.fill(-1.0);
        esexe.mexe = mexe;
        // These three are outputs of the reader held in shared state, so they are cleared here for
        // the tests to see what the reader itself sets.
        cont.nsig = 0;
        pint.lpint = 0;
        dynii.damping = 0;
        codl.ndim = 2;
    }
    // Pads a type name with blanks to eight characters. A name longer than eight would wrap the
    // unsigned difference and make the string constructor throw.
    static std::string fixed8(const std::string &t) { return t + std::string(8 - t.size(), ' '); }
    // Reads group 1 from the lines given to data(), so mesh and data must both come first. What
    // next_data_line returns afterwards shows how many lines the reader consumed.
    void read() {
        GroupReaderCall c = reader_call(1);
        prel10(c);
    }
};

// Two nodes with two unknowns each give order m = 4 and so 4 * 5 / 2 = 10 packed terms. The reader
// goes on to new lines until it has all ten, then stops, leaving NEXT as the next line.
TEST_F(Family10Groups, MatrixTermsInTheDataRunOverSeveralLines) {
    mesh("SP2R", "SP2R", 0);
    data("0 4. -1. 5. 0.5\n-2. 6. 1.5 0.25\n-3. 7.\nNEXT\n");
    read();
    // kprop(1) keeps the matrix source given first in the record, and kprop(2) the unit of the
    // matrix file, which is zero when the terms come from the data.
    EXPECT_EQ(kprop(1), 0);
    EXPECT_EQ(kprop(2), 0);
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(vprop(k), kPacked[k - 1]) << k;
    EXPECT_EQ(vprop(11), -1.0);
    // The result length is the matrix order: one force per unknown, 2 nodes x 2.
    EXPECT_EQ(cont.nsig, 4);
    EXPECT_EQ(pint.lpint, 333);
    EXPECT_EQ(dynii.damping, 0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(listing(), "");
}

// The two records lie just outside either end of the accepted range 0 to 2. The refusal ends the
// run, so exit_status_of has to catch it before the status file can be checked.
TEST_F(Family10Groups, MatrixSourceOutsideZeroToTwoIsRefused) {
    for (const char *record : {"3 4. -1.", "-1 4. -1."}) {
        mesh("SP2R", "SP2R", 0);
        data(std::string(record) + "\n");
        EXPECT_EQ(exit_status_of([&] { read(); }), 1) << record;
        EXPECT_EQ(status_file(), " 1001\n") << record;
    }
}

TEST_F(Family10Groups, MatrixFileIsOpenedAndNamedInThePrintout) {
    write_matrix_file("matrix.bin", 10);
    mesh("SP2R", "SP2R", 1);
    data("1\nmatrix.bin\nNEXT\n");
    read();
    EXPECT_EQ(kprop(1), 1);
    // The reader stores the unit it opened and leaves it connected, because the element routine
    // later reads the terms through kprop(2).
    ASSERT_NE(kprop(2), 0);
    EXPECT_TRUE(io_is_open(kprop(2)));
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    EXPECT_NE(out.find("SPECIAL or USER ELEMENTS"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEMENT MATRIX READ FROM BINARY FILE"), std::string::npos) << out;
    EXPECT_EQ(out.find("Values of the matrix terms"), std::string::npos) << out;
}

TEST_F(Family10Groups, LiftOffCoefficientsAreStoredAndPrinted) {
    struct Row {
        const char *type, *record;
        int32_t f;
        const char *normal;
    };
    // The two gaps go to vprop(1) and vprop(2) and the normal starts at vprop(3), so its last
    // component is at 4 for SP2D and 5 for SP3D. The first record also splits its values over two
    // lines.
    for (const Row &r : {Row{"SP2D", "2 0.001 0.002\n0.6 0.8\n", 4, "   0.60000   0.80000"},
                         Row{"SP3D", "2 0.001 0.002 0. 0.6 0.8\n", 5, "   0.00000   0.60000   0.80000"}}) {
        // mesh sets ndim to 2 for both rows, so the third normal component of SP3D comes from the
        // digit in the type and not from the model dimension.
        mesh(r.type, r.type, 1);
        data(std::string(r.record) + "NEXT\n");
        read();
        EXPECT_EQ(kprop(1), 2);
        EXPECT_EQ(vprop(1), 0.001);
        EXPECT_EQ(vprop(2), 0.002);
        EXPECT_EQ(vprop(r.f), 0.8);
        // The entry after the last component must still hold the fill value, which shows that no
        // extra component was stored.
        EXPECT_EQ(vprop(r.f + 1), -1.0);
        EXPECT_EQ(next_data_line(), "NEXT");
        const std::string out = listing();
        EXPECT_NE(out.find("          Elements SPxD pour les problemes de decollement en Mecanique des chaussees :\n"),
                  std::string::npos);
        EXPECT_NE(out.find("\n             Jeu en partie basse  = 0.1000000E-02\n"), std::string::npos) << out;
        EXPECT_NE(out.find("\n             Jeu en partie haute  = 0.2000000E-02\n"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("\n             Vecteur normal       =") + r.normal + "\n"), std::string::npos)
            << out;
    }
}

TEST_F(Family10Groups, MexeOneShowsOnlyTheCountsAndMexeTwoTheTermsAndNumbering) {
    mesh("SP2R", "SP2R", 1);
    data("0 4. -1. 5. 0.5 -2. 6. 1.5 0.25 -3. 7.\n");
    read();
    std::string out = listing();
    EXPECT_NE(out.find("Number of elements in group"), std::string::npos) << out;
    EXPECT_NE(out.find("Number of degrees of freedom per node"), std::string::npos) << out;
    EXPECT_EQ(out.find("Values of the matrix terms"), std::string::npos) << out;

    mesh("SP2R", "SP2R", 2);
    data("0 4. -1. 5. 0.5 -2. 6. 1.5 0.25 -3. 7.\n");
    read();
    out = listing();
    EXPECT_NE(out.find("\n          Values of the matrix terms ..................... =\n\n"), std::string::npos) << out;
    // Terms are printed five to a line after twenty blanks, so the ten terms take exactly two
    // lines.
    const std::string pad(20, ' ');
    EXPECT_NE(out.find("\n" + pad + "  4.00000E+00 -1.00000E+00  5.00000E+00  5.00000E-01 -2.00000E+00\n" + pad +
                       "  6.00000E+00  1.50000E+00  2.50000E-01 -3.00000E+00  7.00000E+00\n"),
              std::string::npos)
        << out;
    // Each numbering row gives the element followed by its nodes: 1 on 1-2 and 2 on 3-4.
    EXPECT_NE(out.find("\n         1                 1      2\n         2                 3      4\n"), std::string::npos)
        << out;
}

TEST_F(Family10Groups, InactiveGroupClearsItsTermsAndStillSetsTheDampingFlag) {
    mesh("SP2A", "SP2A", 1);
    // Must come after mesh, which sets this flag to 1.
    kprop(elem.ncg - 1) = 0;
    data("NEXT\n");
    read();
    EXPECT_EQ(dynii.damping, 1);
    // The number of cleared terms still follows from the mesh, ten for m = 4, so the eleventh
    // entry keeps its fill value.
    for (int32_t k = 1; k <= 10; ++k) EXPECT_EQ(vprop(k), 0.0);
    EXPECT_EQ(vprop(11), -1.0);
    EXPECT_EQ(kprop(1), 0);
    // An inactive group consumes no data record.
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("INACTIVE GROUP"), std::string::npos);
}

TEST_F(Family10Groups, MixedGroupsAndOversizedMatricesStop) {
    struct Row {
        const char *t1, *t2;
        int32_t nodes2, ncm;
        const char *message;
        int32_t code;
    };
    // Each row breaks one condition: unlike types, unlike node counts, then a property array of 9
    // entries where 10 terms are needed.
    for (const Row &r : {Row{"SP2R", "SP2M", 2, 200, "Special elements must be of the same type", 428},
                         Row{"SP2R", "SP2R", 3, 200, "Special elements must have the same number of nodes", 427},
                         Row{"SP2R", "SP2R", 2, 9, "The parameter NCM is too small", 309}}) {
        SCOPED_TRACE(r.message);
        elem.ncm = r.ncm;
        mesh(r.t1, r.t2, 0, r.nodes2);
        data("0 4. -1. 5. 0.5 -2. 6. 1.5 0.25 -3. 7.\n");
        EXPECT_EQ(exit_status_of([&] { read(); }), 1);
        EXPECT_NE(listing().find(r.message), std::string::npos) << listing();
        EXPECT_EQ(std::stoi(status_file()), r.code);
        // mesh does not reset ncm, so the value is put back here for whatever runs next.
        elem.ncm = 200;
    }
}

TEST_F(Family10Groups, ShortRecordsAndMissingFilesStop) {
    struct Row {
        const char *record;
        int32_t code;
    };
    // The rows are three terms where ten are needed, text that is not a number, a normal with one
    // of its two components, a matrix file that does not exist, and no data at all. Only the
    // missing file has a status of its own, 404; the others end with 1000.
    for (const Row &r : {Row{"0 4. -1. 5.\n", 1000}, Row{"x\n", 1000}, Row{"2 0.001 0.002 0.6\n", 1000},
                         Row{"1\nmissing.bin\n", 404}, Row{"", 1000}}) {
        SCOPED_TRACE(r.record);
        mesh("SP2R", "SP2R", 0);
        // Source 2 carries lift-off data, so that row rebuilds the mesh with a lift-off type to
        // reach the reading of the gaps and the normal.
        if (std::string(r.record).rfind("2 ", 0) == 0) mesh("SP2D", "SP2D", 0);
        data(r.record);
        EXPECT_EQ(exit_status_of([&] { read(); }), 1);
        EXPECT_EQ(std::stoi(status_file()), r.code);
    }
}

// Lift-off thresholds that admit no state (the upper one below the lower
// one) are refused as the group is read, naming the group and the value;
// equal thresholds hold the gap at that value.
TEST_F(Family10Groups, LiftOffThresholdsThatAdmitNoStateAreRefused) {
    mesh("SP2D", "SP2D", 0);
    // The upper gap 0.001 is below the lower gap 0.002. The message shows the upper one as the
    // wrong value.
    data("2 0.002 0.001 0.6 0.8\n");
    EXPECT_EQ(exit_status_of([&] { read(); }), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" **** JEU HAUT = 1.00000E-03 incorrect value ****"), std::string::npos) << screen();
    mesh("SP2D", "SP2D", 0);
    // Equal gaps pass, and so do negative ones: the check compares the two values and does not
    // look at their sign.
    data("2 -0.001 -0.001 0.6 0.8\nNEXT\n");
    read();
    EXPECT_EQ(vprop(2), -0.001);
}

// ---------------------------------------------------------------- element

class Family10Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family10Elements() : ElementWork(4, 8) {}
    ElementCall c;

    // A two-node element of the type with the test matrix in its
    // properties, the unknowns kU, the outputs filled with 9.
    void element(const std::string &type) {
        codl.ndim = 2;
        asse.nsym = 0;
        comat = Comat{};
        spg.value = 0;
        kprop.fill(0);
        vprop.fill(0.0);
        for (int32_t k = 1; k <= 10; ++k) vprop(k) = kPacked[k - 1];
        c = element_call(1, 2, 4, type);
        for (int32_t k = 1; k <= 4; ++k) vdle(k) = kU[k - 1];
        // The value 9 tells an output that was left alone from one that was set to zero or
        // computed.
        vke.fill(9.0);
        vfe.fill(9.0);
        vpts.fill(9.0);
        vlong.fill(9.0);
    }
    // Works on the member c, so changes to it, such as npi or inel, carry over to the next run
    // until element() builds a new call.
    void run(int32_t icod) {
        c.icod = icod;
        elem10(c);
    }
    void expect_matrix(double factor) {
        for (int32_t k = 1; k <= 10; ++k) EXPECT_DOUBLE_EQ(vke(k), factor * kPacked[k - 1]) << k;
    }
    // Looks at the first entry of each output array only.
    void expect_untouched() {
        EXPECT_EQ(vke(1), 9.0);
        EXPECT_EQ(vfe(1), 9.0);
        EXPECT_EQ(vpts(1), 9.0);
        EXPECT_EQ(vlong(1), 9.0);
    }
};

TEST_F(Family10Elements, StiffnessCodesReturnTheGivenTerms) {
    for (int32_t icod : {2, 21, 22}) {
        element("SP2R");
        c.idle = 0;
        run(icod);
        expect_matrix(1.0);
        // Only the ten packed terms may be written; the eleventh entry must keep its fill value.
        EXPECT_EQ(vke(11), 9.0);
        // The routine returns the matrix order in idle, here 2 nodes x 2 unknowns.
        EXPECT_EQ(c.idle, 4);
    }
    // These codes return the force K u in vfe as well as the matrix.
    for (int32_t icod : {6, 510, 520, 551, 552, 513}) {
        element("SP2R");
        run(icod);
        expect_matrix(1.0);
        const std::vector<double> f = k_times(kU);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), f[i - 1], 1e-15) << icod;
    }
    element("SP2R");
    // Under this keyword code 513 gives zero forces instead of K u. The keyword is shared state,
    // so it is set back to LINE afterwards.
    modex.keyword = "VOVA";
    run(513);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vfe(i), 0.0);
    modex.keyword = "LINE";
}

TEST_F(Family10Elements, CombinedMatrixScalesEachKind) {
    struct Row {
        const char *type;
        int32_t spg;
        double factor;
    };
    // An R matrix is scaled by comat.a and an M matrix by comat.b, so a = 1 and b = 0.5 tell them
    // apart. A T matrix counts only when spg is set, and otherwise gives zeros.
    for (const Row &r : {Row{"SP2R", 0, 1.0}, Row{"SP2M", 0, 0.5}, Row{"SP1T", 1, 1.0}, Row{"SP1T", 0, 0.0}}) {
        SCOPED_TRACE(r.type);
        element(r.type);
        comat = {1.0, 0.5};
        spg.value = r.spg;
        // The third character of the type is the number of unknowns per node. With one per node,
        // four nodes are needed to keep the order at 4 and use all ten terms.
        if (r.type[2] == '1') c.inel = 4; // four one-dof nodes: m = 4
        run(24);
        expect_matrix(r.factor);
    }
    // Kinds without a matrix of the combination give zeros, not what an
    // earlier element left.
    for (const char *type : {"SP2A", "SP2D"}) {
        SCOPED_TRACE(type);
        element(type);
        comat = {1.0, 0.5};
        run(24);
        expect_matrix(0.0);
    }
}

TEST_F(Family10Elements, NonSymmetricAssemblyGetsTheFullMatrix) {
    struct Row {
        const char *type;
        int32_t icod;
    };
    for (const Row r : {Row{"SP2R", 2}, Row{"SP2R", 6}, Row{"SP2R", 24}, Row{"SP2A", 4}, Row{"SP2M", 3},
                        Row{"SP2R", 245}}) {
        SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.icod));
        element(r.type);
        asse.nsym = 1;
        // Both coefficients are 1 so that code 24 returns the unscaled terms and shares the same
        // check as the other codes.
        comat = {1.0, 1.0};
        run(r.icod);
        // With nsym set the matrix is stored in full, column by column: term (3, 2) is at 4 * 1 +
        // 3 = 7 and equals term (2, 3).
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vke(4 * (j - 1) + i), full(i, j)) << i << " " << j;
        if (r.icod == 6) {
            const std::vector<double> f = k_times(kU);
            for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), f[i - 1], 1e-15);
        }
    }
    element("SP2M");
    asse.nsym = 1;
    for (int32_t k = 1; k <= 10; ++k) vprop(k) = 0.0;
    // The diagonal term k of the packed matrix is at k(k + 1)/2, that is 1, 3, 6 and 10.
    for (int32_t k = 1; k <= 4; ++k) vprop(k * (k + 1) / 2) = 3.0;
    run(3);
    // The mass must not depend on the storage form: four terms of 3 divided by ndim = 2 still give
    // 6.
    EXPECT_EQ(calmas.mass, 6.0);
}

TEST_F(Family10Elements, DiffusionMatrixOfAnotherKindStopsNamingTypeAndCode) {
    // The terms are in the properties here, so no file is involved, and the message must name the
    // type and code rather than report an incomplete file.
    element("SP2R");
    EXPECT_EQ(exit_status_of([&] { run(244); }), 1);
    EXPECT_NE(screen().find("no diffusion matrix for type SP2R (ICOD 244)"), std::string::npos) << screen();
    EXPECT_EQ(screen().find("incomplet"), std::string::npos) << screen();
}

TEST_F(Family10Elements, MassOfADiagonalAndOfAFullMatrix) {
    element("SP2M");
    for (int32_t k = 1; k <= 10; ++k) vprop(k) = 0.0;
    for (int32_t k = 1; k <= 4; ++k) vprop(k * (k + 1) / 2) = 3.0;
    // A value no mass can take, so that a mass left unset shows up.
    calmas.mass = -1.0;
    run(3);
    EXPECT_EQ(calmas.mass, 6.0); // 4 w / NDIM
    EXPECT_EQ(vke(10), 3.0);
    EXPECT_EQ(c.idle, 4);

    element("SP2M");
    run(3);
    // In a full matrix each off-diagonal term counts twice: the diagonal adds 22 and the rest 2 *
    // -3.75, so the sum is 14.5 and the mass 7.25.
    double sum = 0.0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) sum += full(i, j);
    EXPECT_DOUBLE_EQ(calmas.mass, sum / 2.0);

    // Three dofs per node in 2D: only the first two of each node count.
    element("SP3M");
    c.inel = 1; // m = 3
    calmas.mass = -1.0;
    run(3);
    // Only the leading 2 x 2 block enters, giving (4 - 2 + 5) / 2 = 3.5; the terms of the third
    // unknown are left out.
    EXPECT_DOUBLE_EQ(calmas.mass, (4.0 + 2 * -1.0 + 5.0) / 2.0);

    // A stiffness element asked for a mass matrix changes neither the mass nor its outputs.
    element("SP2R");
    calmas.mass = -1.0;
    run(3);
    EXPECT_EQ(calmas.mass, -1.0);
    expect_untouched();
}

TEST_F(Family10Elements, EachKindAnswersOnlyItsCodes) {
    element("SP2A");
    // The same element serves all these codes because none of them may write anything. The codes
    // below do write, so each gets a fresh element.
    for (int32_t icod : {2, 3, 6, 7, 71, 245}) {
        run(icod);
        expect_untouched();
    }
    for (int32_t icod : {4, 41}) {
        element("SP2A");
        run(icod);
        expect_matrix(1.0);
    }
    // The lift-off elements: no points, no stiffness, no stresses.
    for (const char *type : {"SP2D", "SP3D"}) {
        element(type);
        // Code 1 must set the point count itself, so it starts from a value other than zero.
        c.npi = 7;
        run(1);
        EXPECT_EQ(c.npi, 0);
        for (int32_t icod : {2, 3, 4, 6, 7, 71, 72, 245, 999}) {
            run(icod);
            expect_untouched();
        }
    }
}

TEST_F(Family10Elements, ResultsAreTheNodalForcesWithCombinedCoefficientsLeftAlone) {
    const std::vector<double> f = k_times(kU);
    for (int32_t icod : {7, 72}) {
        element("SP2R");
        // Neither coefficient is 1, so a result equal to the plain K u shows that they were not
        // applied, and the checks below that they were not changed either.
        comat = {0.25, 3.0};
        run(icod);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vpts(i), f[i - 1], 1e-15);
        EXPECT_EQ(comat.a, 0.25);
        EXPECT_EQ(comat.b, 3.0);
    }
    // Under DUVU code 71 adds K u to what vlong already holds, so the starting 1.0 remains in the
    // result; under LINE it overwrites it.
    for (const char *module : {"DUVU", "LINE"}) {
        element("SP2R");
        modex.keyword = module;
        comat = {0.25, 3.0};
        for (int32_t i = 1; i <= 4; ++i) vlong(i) = 1.0;
        run(71);
        const double base = std::string(module) == "DUVU" ? 1.0 : 0.0;
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vlong(i), base + f[i - 1], 1e-15) << module;
        EXPECT_EQ(comat.a, 0.25);
        EXPECT_EQ(comat.b, 3.0);
    }
}

TEST_F(Family10Elements, ResidualFormsAndVectorCodes) {
    const std::vector<double> v12 = {1.0, 2.0, -1.0, 0.5}, v11 = {-0.3, 0.1, 0.2, 1.0};
    const std::vector<double> k12 = k_times(v12), k11 = k_times(v11);
    struct Row {
        const char *type;
        double a, b, w12, w11;
    };
    // An R element gives a * K * v12 from vlong and an M element b * K * v11 from vpts. In the
    // last row a is 0, so the R element gives zero although b is not.
    for (const Row &r : {Row{"SP2R", 2.0, 3.0, 2.0, 0.0}, Row{"SP2M", 2.0, 3.0, 0.0, 3.0},
                         Row{"SP2R", 0.0, 3.0, 0.0, 0.0}}) {
        element(r.type);
        comat = {r.a, r.b};
        for (int32_t i = 1; i <= 4; ++i) {
            vlong(i) = v12[i - 1];
            vpts(i) = v11[i - 1];
        }
        run(625);
        for (int32_t i = 1; i <= 4; ++i)
            EXPECT_NEAR(vfe(i), r.w12 * k12[i - 1] + r.w11 * k11[i - 1], 1e-14) << r.type << " " << i;
        EXPECT_EQ(comat.a, r.a);
        EXPECT_EQ(comat.b, r.b);
    }
    // Code 553 copies vpts into vfe. Code 554 then runs on the same element, so the zeros it
    // leaves have replaced the copied values.
    element("SP2R");
    for (int32_t i = 1; i <= 4; ++i) vpts(i) = 10.0 * i;
    run(553);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vfe(i), 10.0 * i);
    run(554);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vfe(i), 0.0);

    // Body forces: the given vector at each node.
    element("SP2D");
    vlong(1) = 1.5;
    vlong(2) = -2.5;
    run(8);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(vfe(2 * i - 1), 1.5);
        EXPECT_EQ(vfe(2 * i), -2.5);
    }

    // 245: the data terms, F = -K U; 244 on a diffusion element the same.
    for (const char *type : {"SP2R", "SP1T"}) {
        // Both codes return the matrix with the opposite sign on the force, -K u, unlike code 6
        // which returns +K u.
        element(type);
        if (type[2] == '1') c.inel = 4;
        run(std::string(type) == "SP2R" ? 245 : 244);
        expect_matrix(1.0);
        const std::vector<double> f = k_times(kU);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), -f[i - 1], 1e-15) << type;
    }
}

TEST_F(Family10Elements, MatrixFileIsReadAgainForEveryElement) {
    write_matrix_file("matrix.bin", 10, true);
    element("SP2R");
    // With the properties cleared, the right terms can only have come from the file.
    for (int32_t k = 1; k <= 10; ++k) vprop(k) = 0.0;
    // A unit other than zero sends the routine to the file instead of the properties; 30 is the
    // unit write_matrix_file left open.
    kprop(2) = 30;
    run(6);
    expect_matrix(1.0);
    // The file holds a single record, so the second run gets the terms only if reading starts
    // again at the beginning. Clearing vke first keeps the result of the first run from passing as
    // the second.
    vke.fill(0.0);
    run(2);
    expect_matrix(1.0);
    io_close(30);
}

TEST_F(Family10Elements, EmptyOrShortMatrixFileStops) {
    struct Row {
        int32_t count, icod;
        const char *type, *routine;
    };
    // Six terms are fewer than the ten that order 4 needs. The last row has all ten, so what stops
    // it is asking an R element for code 244. The routine named in the message differs with the
    // code.
    for (const Row &r : {Row{0, 2, "SP2R", "(ELEM10)"}, Row{6, 6, "SP2R", "(ELEM10)"}, Row{6, 24, "SP2R", "(RGM10)"},
                         Row{10, 244, "SP2R", "(RGM10)"}}) {
        SCOPED_TRACE(r.routine);
        write_matrix_file("matrix.bin", r.count, true);
        element(r.type);
        // Has to follow element(), which clears kprop and comat.
        kprop(2) = 30;
        comat = {1.0, 0.0};
        EXPECT_EQ(exit_status_of([&] { run(r.icod); }), 1);
        const std::string out = listing();
        EXPECT_NE(out.find(" Fichier de lecture de la matrice des\n elements speciaux vide ou incomplet\n"
                           " ---> Arret du programme " +
                           std::string(r.routine)),
                  std::string::npos)
            << out;
        // Frees unit 30 for the next row, which opens it again with its own term count.
        io_close(30);
    }
}

// ---------------------------------------------------------------- printer

TEST_F(Family10Groups, PrinterListsTheNodalForcesOfEveryNodeSlot) {
    // Element 1 (group 1) on nodes 4 and 0 (an empty slot) and 5; element 2
    // in group 2.
    FArray<int32_t> knte2(5), kpnte2(3), kpgre2(2), kimrc(2), kcount(6);
    FArray<std::string> ktype2(2);
    FArray<double> vsig(2 * 6), vnod(12), vlong(1);
    const int32_t conn[5] = {4, 0, 5, 1, 2};
    for (int32_t i = 1; i <= 5; ++i) knte2(i) = conn[i - 1];
    kpnte2(1) = 1;
    kpnte2(2) = 4;
    kpnte2(3) = 6;
    kpgre2(1) = 1;
    kpgre2(2) = 2;
    ktype2(1) = ktype2(2) = "SP2R    ";
    elem.nelt = 2;
    // Each element takes six values in vsig, three node slots of two components, so element 2
    // starts at vsig(7).
    cont.nsig = 6;
    // Each value equals its own index, so a printed number tells which slot it was read from.
    for (int32_t i = 1; i <= 12; ++i) vsig(i) = i;
    PrinterCall p;
    p.vsig = vsig.view();
    p.vnod = vnod.view();
    p.vlong = vlong.view();
    p.kcount = kcount.view();
    p.knte = &knte2;
    p.kpnte = &kpnte2;
    p.ktype = &ktype2;
    p.kpgre = &kpgre2;
    p.kimrc = &kimrc;
    p.kprop = kprop.view();
    p.g = 1;
    impr10(p);
    const std::string out = listing();
    EXPECT_NE(out.find("\n\n\n\n\n     REACTIONS POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 10 : ELEMENTS SPECIAUX.)\n     " +
                       std::string(76, '-') + "\n"),
              std::string::npos)
        << out;
    // Values 3 and 4 belong to the empty slot and are not printed, but the slot still counts: node
    // 5 shows 5 and 6, not 3 and 4.
    EXPECT_NE(out.find("   NOEUDS       Rx            Ry\n   ------\n\n"
                       "     4     1.00000E+00     2.00000E+00\n"
                       "     5     5.00000E+00     6.00000E+00\n"),
              std::string::npos)
        << out;
    // The value 7 is the first of element 2, which is in group 2 and must not appear when group 1
    // is printed.
    EXPECT_EQ(out.find("7.00000E+00"), std::string::npos);
}

} // namespace
} // namespace voran
