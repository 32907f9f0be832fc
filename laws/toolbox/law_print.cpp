// Listing print of the plastic mechanisms of a toolbox group: the yield
// criterion or plastic potential of a code (impcrt) and the hardening law of
// a pair criterion:hardening (impecr).  Each names its law, gives its
// formulas and labels its parameters, then moves the running position IPOS
// in the group's reals past the law's values: by the criterion count of the
// code, or the hardening count of the pair, whatever was printed.
//
// Line kinds of impcrt: the heading "(15X,A,':',A)" with the heading text
// and the law's name; text lines through the same format with one text (the
// colon after it is written); titles aftitr(key, 16, style); labelled values
// afvalr(key, value, 50, 16); parameter blocks, one write of the N values
// against fixed labels with "1P,E12.5": the labels are taken again from the
// first while values remain (format reversion), and a label with no value
// left ends the block.  impecr writes a blank record before each law, texts
// "(15X,A,' : ',A)", titles from column 11 in style 3, and blocks in plain
// E12.5.  Labels, names and formulas stand in French in both languages; the
// vocabulary texts follow the run's language.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

namespace {

using Labels = std::vector<const char *>;

// The left operand is taken by value, so the shared constant lists stay unchanged when a longer
// list is built from them. The order of the joined labels matters, because block pairs labels with
// values by position alone.
Labels operator+(Labels a, const Labels &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A text as a quoted literal of a format (quotes doubled).
std::string quoted(std::string_view text) {
    // An apostrophe would end the literal early, so it is written twice: d'eau becomes 'd''eau'.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// The format of a parameter block: per label "15X,'label',E12.5", the
// labels separated by '/', a trailing '/' for the blank record after the
// last label.  `scaled` puts "1P" first.
std::string block_format(const Labels &labels, bool blank_after, bool scaled) {
    // For the labels A= and B= with both options the result is
    // (1P,15X,'A=',E12.5/15X,'B=',E12.5/). Without blank_after the last slash is absent, and the
    // next write follows with no empty record between.
    std::string fmt = scaled ? "(1P," : "(";
    bool first = true;
    for (const char *label : labels) {
        if (!first) fmt += '/';
        first = false;
        fmt += "15X," + quoted(label) + ",E12.5";
    }
    if (blank_after) fmt += '/';
    return fmt + ")";
}

// Values p(ipos+1) .. p(ipos+n) as format items.
FItems block_values(FView<double> vprop, int32_t ipos, int32_t n) {
    // ipos is the position before the law's first value, so k starts at 1. A count of zero gives
    // an empty list.
    FItems values;
    for (int32_t k = 1; k <= n; ++k) values.emplace_back(vprop(ipos + k));
    return values;
}

// The lines of impcrt for one code.
class CriterionPrinter {
  public:
    // The position is copied here, so the printer keeps reading the same law even after the caller
    // has advanced its own ipos. The listing unit is also read once, at construction.
    CriterionPrinter(FView<double> vprop, int32_t ipos, int32_t n, std::string heading)
        : vprop_(vprop), ipos_(ipos), n_(n), heading_(std::move(heading)), unit_(esexe.listing_unit) {}

    void heading_line(std::string_view name) const { fwrite(unit_, "(15X,A,':',A)", heading_, name); }
    // The tail is joined to the vocabulary text without a separator; callers that pass a formula
    // put the leading blanks in it themselves.
    void heading_key(std::string_view key, std::string_view tail = {}) const {
        heading_line(message_text(key) + std::string(tail));
    }
    // Writes its own first text in place of the heading, so a second line can stand under the
    // law's name in the same shape. Code 14 uses it for its formula.
    void heading_pair(std::string_view a, std::string_view b) const { fwrite(unit_, "(15X,A,':',A)", a, b); }
    void text_line(std::string_view t) const { fwrite(unit_, "(15X,A,':',A)", t); }
    void text_lines(const Labels &lines) const {
        for (const char *t : lines) text_line(t);
    }
    void vocab_title(std::string_view key, int32_t style) const { aftitr(key, 16, style, " "); }
    // Value lines: the k-th key labels p(ipos + k).
    void value_lines(std::initializer_list<const char *> keys) const {
        // The order of the keys decides which value each one labels: with ipos = 10, two keys
        // print p(11) and p(12). The number of keys is not compared with n_, so a change to a key
        // list must agree with tb_criterion_count, which decides how far ipos moves.
        int32_t k = 0;
        for (const char *key : keys) afvalr(key, vprop_(ipos_ + ++k), 50, 16);
    }
    void block(const Labels &labels, bool blank_after = true) const {
        // The number of values comes from n_ and not from the number of labels. The 1P scale puts
        // one digit before the point: 12.345 prints as 1.23450E+01, where the plain E12.5 of the
        // hardening blocks gives 0.12345E+02.
        fwrite_items(unit_, block_format(labels, blank_after, true), block_values(vprop_, ipos_, n_));
    }

  private:
    FView<double> vprop_;
    int32_t ipos_, n_;
    std::string heading_;
    int32_t unit_;
};

// Labels and lines shared by several codes.
const Labels kHillNormals = {
    " SXX.......................................(SXX)=", " SYY.......................................(SYY)=",
    " SZZ.......................................(SZZ)="};
// This part follows a fourth label that differs between codes 22 and 23, which is why the Hill
// labels are split in two lists. Together they make 8 labels in the plane.
const Labels kHillShears = {
    " SYZ.......................................(SYZ)=", " SXZ.......................................(SXZ)=",
    " SREF.....................................(SREF)=", " PSI.......................................(PSI)="};
// Appended last in the space form of codes 22, 23, 28 and 29, so that the preceding labels keep
// the same positions in 2D and 3D.
const Labels kAxes = {" TETA.....................................(TETA)=",
                      " PHI.......................................(PHI)="};
const Labels kLourenco = {
    " S11.......................................(S11)=", " S22.......................................(S22)=",
    " BETA.....................................(BETA)=", " S12.......................................(S12)=",
    " PSI.......................................(PSI)="};
// Not an extension of the shorter list: S33 comes before BETA, and S23 and S13 before PSI, so the
// labels from the third on sit at other positions.
const Labels kLourencoZ = {
    " S11.......................................(S11)=", " S22.......................................(S22)=",
    " S33.......................................(S33)=", " BETA.....................................(BETA)=",
    " S12.......................................(S12)=", " S23.......................................(S23)=",
    " S13.......................................(S13)=", " PSI.......................................(PSI)="};
// Explanatory text only, with no values attached. Codes 51 and 52 both add it after their own
// formula.
const Labels kGssmLines = {
    "c varie lineairement en fonction de la distance D", "entre le point et la grille: Co si d>H / Ct si d=0",
    "a varie lineairement en fonction de la distance D", "entre le point et la grille: Ao si d>H / At si d=0"};
const Labels kGssmPlane = {
    " Pente asymptote de la courbe de rupture ...(Ko)=", " Ord a l origine de la courbe de rupture ...(Co)=",
    " Parametre de courbure .....................(Ao)=", " Cohesion apparente.......................(Apex)=",
    " Valeur de c dans le plan de la grille .....(Ct)=", " Valeur de a dans le plan de la grille .....(At)=",
    " Distance d influence de la geogrille .......(H)=", " Abscisse d un point de la grille ..........(Xg)=",
    " Ordonnee d un point de la grille ..........(Yg)="};
// Kept apart from the nine plane labels because in 3D the coordinate Zg is inserted between Yg and
// Nx. The normal must still follow the coordinates of the point.
const Labels kGssmNormal = {" 1er cosinus directeur de la normale .......(Nx)=",
                            " 2e cosinus directeur de la normale ........(Ny)="};

// Only prints; impcrt moves the position afterwards. A code that has no case writes nothing at
// all.
void print_criterion(const CriterionPrinter &p, int32_t ndim, int32_t icode) {
    // Where this flag is used, any dimension other than 2 takes the space form. Codes 11, 12, 13,
    // 20 and 51 test for 3 explicitly instead and print nothing for another dimension.
    const bool plane = ndim == 2;
    switch (icode) {
    case 1:
        p.heading_line("TRESCA   f=(SIG1-SIG3) - 2C");
        p.value_lines({"BAOTRESCA2"});
        break;
    case 2:
        p.heading_line("VON MISES   f= sqrt(J2)-k");
        p.value_lines({"IPRESCISSI"});
        break;
    case 3:
        p.heading_line("COULOMB   f=S1-S3-(S1+S3)sin(fi)");
        p.value_lines({"IPANGFROTI"});
        break;
    case 4:
    // Both codes read the same two values. They differ in their hardening pairs: print_hardening
    // knows 4:1 and 4:2 for a varying psi, and 33:1 and 33:2 for a varying friction angle.
    case 33:
        p.heading_line("MOHR-COULOMB f=S1-S3-(S1+S3)sin(fi)-2ccos(fi)");
        p.vocab_title("BAOMOHRCL1", 3);
        p.vocab_title("BAOMOHRCL2", 3);
        p.value_lines({"IPCOHESION", "IPANGFROTI"});
        break;
    case 5:
        p.heading_line("DRUCKER-PRAGER   f=sqrt(j2)+alfa*J1-k");
        // potdrp forms the same coefficients from the angle. For 30 degrees the root is sqrt(9 +
        // 4) = 3.6056, so alfa = 0.1601 and k = 0.8321 c.
        p.text_lines({"alfa=tan(phi)/sqrt(9+12 (tan phi)**2)", "k=3c / sqrt(9+12(tan phi)**2))"});
        p.value_lines({"IPCOHESION", "IPANGFROTI"});
        break;
    case 6:
        // The same ellipse as in potccm. It crosses q = 0 at p = 0 and p = pc, and its top lies at
        // p = pc / 2, where q = M pc / 2.
        p.heading_key("BAOCAMCLA", "    f=q*q+M*Mp(p-pc)");
        p.text_line("pc=pc0 exp((1+e0)/(lamda-kapa)*eps_vol_plas");
        p.value_lines({"BAOCCMM", "IPCCPCSINI"});
        break;
    case 7:
        // potpar uses this expression with the mean stress for I1/3. Uniaxial compression at Rc =
        // 30 with Rt = 3 has J2 = 300 and I1/3 = -10, and f = 300 - 270 - 30 = 0.
        p.heading_key("BAOMDLPAR", "    f=J2+(Rc-Rt)I1/3 -Rc*Rt/3");
        p.value_lines({"IPRECOMPSI", "IPRETRACSI"});
        break;
    case 8:
        p.heading_line("VERMEER MECANISME VOLUMIQUE");
        p.block({"BETA....................................(BETA)=", "EPSC0..................................(EPSC0)=",
                 "PO .......................................(P0)="});
        break;
    case 9:
        p.heading_line("VERMEER MECANISME DEVIATORIQUE");
        p.block({"A..........................................(A)="});
        break;
    case 10:
        p.heading_line("VERMEER POTENTIEL DEVIATORIQUE");
        p.block({"PHICV..................................(PHICV)="});
        break;
    case 11:
        // The plane form has three values and the space form five, so ndim must be the one with
        // which the group was read; tb_criterion_count receives it too.
        if (ndim == 2) {
            p.heading_key("BAOCRT20B");
            p.value_lines({"IPCOHESION", "IPANGFROTI", "BAOCRT20A"});
        } else if (ndim == 3) {
            p.heading_key("BAOCRT20T");
            p.value_lines({"IPCOHESION", "IPANGFROTI", "BAOCRT20NX", "BAOCRT20NY", "BAOCRT20NZ"});
        }
        break;
    case 12:
        if (ndim == 2) {
            p.heading_key("BAOCRT20CH2");
            p.value_lines({"IPCOHESION", "IPANGFROTI", "BAOCRT20CHA"});
        } else if (ndim == 3) {
            p.heading_key("BAOCRT20CH3");
            p.value_lines({"IPCOHESION", "IPANGFROTI", "COORXPTGAL", "COORYPTGAL", "COORZPTGAL", "ANGL1AXGAL",
                           "ANGL2AXGAL", "ANGLRADPL"});
            // A title without a value. It comes after the eight labelled values and does not count
            // among them.
            p.vocab_title("SENSPOSGAL", 1);
        }
        break;
    case 13:
    case 20:
        if (ndim == 2) {
            p.heading_line("ORIENTE CHEVRONS COURBES AXISYMETRIQUES)");
            p.block(
                {"Cohesion (C)..................................=", "Angle de frottement interne (Phi).............=",
                 "Angle entre er et plan tangt aux chevr. pr r=R=", "Parametre geometrique (b).....................=",
                 "Rayon de la galerie (R).......................="});
        } else if (ndim == 3) {
            // The space form writes its eight labels and then ends the run, so the parameters are
            // already in the listing when the stop message appears. This holds for code 20 as well
            // as 13.
            p.heading_line("ORIENTE (CHEVRONS COURBES 3D)");
            p.block(
                {"Cohesion (C)..................................=", "Angle de frottement interne (Phi).............=",
                 "Coord X d un point de l axe de la galerie..(X)=", "Coord Y d un point de l axe de la galerie..(Y)=",
                 "Coord Z d un point de l axe de la galerie..(Z)=", "1er angle definissant l axe de la galerie..(A)=",
                 "2e angle definissant l axe de la galerie...(B)=", "Angle entre la radiale et le plan d ortho..(C)="});
            // The curved chevrons have no space form.
            stop_with_text("MODELE ICRIT13 NON ENCORE IMPLEMENTE EN 3D");
        }
        break;
    case 14:
        p.heading_key("BAOHOEKBRG");
        p.heading_pair("f(sigma)", "(s1-s3)-sig_c[m (s3/sig_c)+s]^alpha");
        p.value_lines({"IPHBCRUPRS", "IPHBCOFRAC", "IPHBPAFORM", "EXPOSALF"});
        break;
    case 15:
        p.heading_key("MOHRCOULLZ");
        p.value_lines({"MCLZCZERO", "MCLZGRADC", "MCLZFZERO", "MCLZGRADF"});
        break;
    case 16:
        p.heading_line("MENETREY WILLAM");
        // Only cohesion and friction angle are stored; e, B and Cf in these lines follow from
        // them. For 30 degrees e = 2.5 / 3.5 = 0.714.
        p.text_lines({"F=B rho r(theta,e) + Cf xi -c", "xi=I1/3;rho=sqrt(2J2);cos(3teta)=J3/(2 (J2/3)^3/2)",
                      "e = (3-sin phi)/(3+sin phi) ; I1 = sigma_ii ", "J2 = 1/2 s_ij s_ji ; J3 = 1/3 s_ij s_jk s_ki ",
                      "B = (3-sin(phi))/(c cos (phi) sqrt(24))", "Cf = tan phi / (C sqrt(3))"});
        p.value_lines({"IPCOHESION", "IPANGFROTI"});
        break;
    case 17:
        p.heading_line("BIGONI PICCOLROAZ");
        // Pc, b, K and M are derived from the first two values, and only the last two parameters
        // are independent of them. With c = 10 and phi = 30 degrees, Pc = 20 x 0.866 / 0.5 =
        // 34.64.
        p.text_lines(
            {"F=-M Pc rho sqr(2)+ Q g(theta)", "P = -tr(sigma)/3 ; Q = sqrt(3/2 sij sij)",
             "theta : angle de Lode ; rho = (P+K)/(Pc+K) ", "Pc= cte = Fc = 2c cos phi / (1- sin phi)",
             "b=arctan[sqrt(3)/(2r+1);r=(1+sin phi)/(1-sin phi)]", "K=Fc[cos(b-pi/3)+cos(b)]/[3r cos(b-pi/3)-3cos(b)]",
             "M =3*[r cos(betp6-pi/3)-cos(betp6)]/[sqrt(2)(r+1)]", "g = cos(betp6 - 1/3 arccos [gamma*cos(3theta)] )"});
        p.value_lines({"IPCOHESION", "IPANGFROTI", "BIGOPICCG", "BIGOPICCN"});
        break;
    case 18:
        p.heading_line("DILATANCE DONNEE PAR LA FORMULE DE ROWE");
        // potvr3 applies this rule. For q = p it gives sin(ph) = 3/7 = 0.429, and the flow changes
        // from contracting to dilating when ph passes the angle printed below.
        p.text_lines({"sin(psi)=[sin(ph)-sin(ph_cv)]/(1-sin(ph)sin(ph_cv)",
                      "ph angle de frottement mobilise : ", "sin(ph)=3q/(6p'+q) "});
        p.block({" angle de frottement a volume constant..(PHI_CV)="});
        break;
    case 19:
        p.heading_line("CAM CLAY OVOIDE - EGG CAM CLAY");
        p.vocab_title("BAOEGGCC", 1);
        // The two branches meet at Pcs, as potecc shows with Pcs = (pc - alpha DP) / (1 + alpha).
        // For pc = 100, DP = 10 and alpha = 1, Pcs = 45 and both products equal 55 x (-55), so the
        // surface has no jump.
        p.text_lines({"F= Q**2 + M**2 (P+deltaP)(P-2Pcs-deltaP) si P<=Pcs",
                      "F= Q**2 + M**2 (P+Pc-2Pcs)(P-Pc)  si P>= Pcs", "P = -tr(sigma)/3 ; Q = sqrt(3/2 sij sij)"});
        p.vocab_title("BAOEGGC1", 1);
        p.vocab_title("BAOEGGC2", 1);
        p.vocab_title("BAOEGGC3", 1);
        p.vocab_title("BAOEGGC4", 1);
        p.value_lines({"BAOCCMM", "IPCCPCSINI", "BAOEGGDP", "BAOEGGDA"});
        break;
    case 21:
        p.heading_line("NOVA");
        p.text_lines({" q/p < M/2 :  f=4mu*q*q/(M*M*p*p)+1 - pc*pc/p/p", " q/p > M/2 : f=q/p-M+m ln(p/pu) non assoc.",
                      "pc=pc0*exp(-(eps_vol+D eps_dev)/(1-B0))", "pu=pc/sqrt(1+mu)*exp(-M/2/m)"});
        p.block({"Pente de la droite Q/P (M)...................=", "Parametre (mu)...............................=",
                 "Parametre (Pco)..............................="});
        break;
    case 22:
        p.heading_line("HILL f=3/2* t(sig)*P*sig - sig_ref^2");
        if (plane)
            p.block(kHillNormals + Labels{" SXY.......................................(SXY)="} + kHillShears);
        else
            p.block(kHillNormals + Labels{" SXY.......................................(SXY)="} + kHillShears + kAxes);
        break;
    case 23:
        // The values of the layout the criterion reads: the strength at 45
        // degrees in the plane of the first two axes takes the place of SXY.
        p.heading_line("HILL MODIFIE f=3/2*t(sig)*P*sig -sig_ref^2");
        if (plane)
            p.block(kHillNormals + Labels{" S45.......................................(S45)="} + kHillShears);
        else
            p.block(kHillNormals + Labels{" S45.......................................(S45)="} + kHillShears + kAxes);
        break;
    case 24:
        p.heading_line("HiSS (Hierarchical Single Surface)");
        p.text_lines({"f=J2d/(pa*pa) -[-alfa*(J1*/pa)** n + ", "gamma*(J1*/pa)*(J1*/pa)]/sqrt(1-beta*S)",
                      "n>2, S=sqrt(27)/2 * J3d/J2d/sqrt(J2d)", "J1* = J1 +3R"});
        // These labels follow the storage order of the group. pothis takes the same six parameters
        // in another order, with alpha first, so its argument list is no guide for changing this
        // block.
        p.block(
            {" GAMMA...................................(GAMMA)=", " BETA.....................................(BETA)=",
             " N  .........................................(N)=", " R...........................................(R)=",
             " ALFAZ...................................(ALFAZ)=", " PA.........................................(PA)="});
        break;
    case 25:
        // The formula stands in the place of a heading here: text_line is used, so the heading
        // text passed by the caller does not appear. Codes 34 to 41 do the same.
        p.text_line("F(sigma)=f(sigma-X), f(sigma)= 1/2 s:s -k^2");
        p.block({" K..........................................(K)="});
        break;
    case 26:
        p.heading_line("SCLAY-1");
        p.text_lines({"f=(q-alfa*p)^2 -(M^2-alfa^2)(pm-p)p", "pm=pm0 exp[-(1+e0)/(lambda-kapa)*eps_vol]"});
        p.value_lines({"BAOCCMM", "IPCCPCSINI", "BAOSCLK"});
        break;
    case 27:
        // Reads the same two values as code 5. The kinematic part is described by the hardening
        // pairs 27:1 to 27:3.
        p.heading_key("PRAGERCDP");
        p.value_lines({"IPCOHESION", "IPANGFROTI"});
        break;
    case 28:
        p.heading_line("HILL LOURENCO");
        p.text_lines({"f=(s11/S11)^2+(s22/S22)^2+(s12/S12)^2+", "   beta*(s11 s22 / S11 S22) - 1"});
        if (plane)
            p.block(kLourenco);
        else
            p.block(kLourenco + kAxes);
        break;
    case 29:
        p.heading_key("HILLLOUR2");
        p.text_lines({"f=(s11/S11)^2+(s22/S22)^2+(s33/S33)^2+", "  (s12/S12)^2+(s23/S23)^2+(s13/S13)^2+",
                      "   beta*(s11 s22 / S11 S22) - 1"});
        if (plane)
            p.block(kLourencoZ);
        else
            p.block(kLourencoZ + kAxes);
        break;
    case 30:
        p.heading_key("HISSMODI");
        // gamma and beta are printed as stored; the last two lines tell which values approach
        // Mohr-Coulomb. For phi = 30 degrees a = (3.5 / 2.5)^4 = 3.84, which gives beta = 0.587
        // and gamma = 0.643 / 3 x 1.44 = 0.309.
        p.text_lines(
            {"f=1/2 s:s -1/3 eta gamma p^2 [1-(p/pc)^m]", "eta = 1/sqrt(1-beta S) ; S = [(27)^1/2] J3D/2 J2D",
             "p =-tr(sigma)/3+R ; J2D=1/2 s:s ; J3D=1/3 tr(s^3)", "ecr volumique Cam-Clay, ecr cin non lin, etc.",
             "partie frottante comparable a Mohr Coulomb pour", "beta=(a-1)/(a+1); a =((3+sin phi)/(3-sin phi))**4",
             "gamma=sqrt(1-beta)/3 [(6 sin phi)/(3-sin phi)]**2"});
        p.value_lines({"BAOHISGAM", "BAOHISEXP", "IPCCPCSINI", "BAOHISRTI", "BAOHISBET"});
        break;
    case 31:
        // The failure ratio Rf (the sixth value) is checked when the group
        // is read.
        p.heading_key("HARDENINGSMF");
        p.text_line("f=qa/E50(s1-s3)/[qa-(s1-s3)]-2(s1-s3)/Eur - gammap");
        p.value_lines(
            {"IPCOHESION", "IPANGFROTI", "IPANGDILLA", "BAOHISEXP", "MFCPREF", "HSMCOEFFRF", "HSMEURREF", "HSME50REF"});
        break;
    case 32:
        p.heading_line("ANGLE DE DILATANCE PSIM DONNE PAR LES FORMULES DU HSM");
        // With fi = 30 degrees and psi = 0 the first line gives sin(fcv) = 0.5, and the third
        // keeps psim at zero until sin(fim) reaches 0.375.
        p.text_lines({"sin(fcv)=(sin fi-sin psi)/(1-sin fi sin psi)",
                      "sin(fim)=(S1-S3) sin fi/((S1+S3) sin fi+2c cos fi)", "sin fim < 0.75 sin fi => psim = 0",
                      "sin psim =(sin(fim)-sin(fcv))/(1-sin(fim)sin(fcv))"});
        p.value_lines({"IPCOHESION", "IPANGFROTI", "IPANGDILLA"});
        break;
    case 34:
        // M = 6 x 0.5 / 2.5 = 1.2 for phi0 = 30 degrees. Code 36 adds the Lode angle to the
        // denominator and comes back to this value where sin(3 teta) = 1.
        p.text_lines({"Critere du modele H1 sans angle de Lode", "f=q-MR(p+pc)", "M=6 sin phi0/(3-sin phi0)"});
        p.block({"PARAMETRE DE COHESION........................(pc)=",
                 "ANGLE DE FROTTEMENT........................(Phi0)="});
        break;
    case 35:
        p.text_lines({"Loi d'ecoulement du modele H1 sans angle de Lode", "Gd(p,q)=1/(Mc p)",
                      "Gv(p,q)=exp(-alpha0 eps_devplas)*(Mc-q/p)/(Mc p)", "Mc=6 sin phic/(3-sin phic)"});
        p.block({"ANGLE CARACTERISTIQUE......................(Phic)=",
                 "ALPHA0...................................(alpha0)="});
        break;
    case 36:
        p.text_lines({"Critere du modele H1 avec angle de Lode", "f=q-MR(p+pc)",
                      "M=6 sin phi0/(3-sin phi0*sin(3*teta))", "3teta=Arcsin(-3*sqrt(3)*(J3')/(2*(J2)^3/2))"});
        p.block({"PARAMETRE DE COHESION .................. ....(pc)=",
                 "ANGLE DE FROTTEMENT........................(Phi0)="});
        break;
    case 37:
        p.text_lines({"Loi d'ecoulement du modele H1 avec angle de Lode", "Gd(p,q)=(p+pc)/Mc",
                      "Gv(p,q)=exp(-alpha0*eps_devpls)(Mc*(p+pc)-q)/Mc", "Mc=6.sin phic/(3-sin phic*sin(3*teta))",
                      "3teta=Arcsin(-3*sqrt(3)*(J3')/(2*(J2)^3/2))"});
        // pc comes last here and is missing from code 35, whose two values otherwise have the same
        // meaning and position. Codes 34 and 36 put pc first instead.
        p.block(
            {"ANGLE CARACTERISTIQUE......................(Phic)=", "ALPHA0...................................(Alpha0)=",
             "PARAMETRE DE COHESION .......................(pc)="});
        break;
    case 38:
        p.text_lines({"SURFACE H2 + POT SHAHROUR + TETA + ECNL ", "fc=ql-pl*R0", "pl=sig:alpha",
                      "ql=sqr((sig-pl*alpha):(sig-pl*alpha))", "CRITERE DE RUPTURE: fr= q-p*M-N",
                      "M=6.sin phi/(3-sin phi*sin(3*teta))", "N=6.C.cos phi/(3-sin phi*sin(3*teta))",
                      "3teta=Arcsin(-3*sqrt(3)*(J3')/(2*(J2)^3/2))"});
        // R0 bounds the elastic domain fc, while cohesion and angle belong to the rupture surface
        // fr. For C = 10, phi = 30 degrees and sin(3 teta) = 1, M = 1.2 and N = 60 x 0.866 / 2.5 =
        // 20.78.
        p.block(
            {"PARAMETRE DU DOMAINE ELASTIQUE...............(R0)=", "COHESION DU SOL ..............................(C)=",
             "ANGLE DE FROTTEMENT.........................(PHI)="});
        break;
    case 39:
        p.text_lines({"POTENTIEL DE SHAHROUR + TETA +ECNL ", "dg/dq=sqr((2/3)*(dgdsig)dev:(dgdsig)dev))",
                      "dg/dp=trace (dg/dsig)", "M'=6.sin psi/(3-sin psi*sin(3*teta))",
                      "3teta=Arcsin(-3*sqrt(3)*(J3')/(2*(J2)^3/2))"});
        // The only criterion block without the closing blank record; the next line of the listing
        // follows the fourth value directly.
        p.block(
            {"ANGLE CARACTERISTIQUE.......................(PSI)=", "ALPHA0...................................(alpha0)=",
             "C.............................................(c)=",
             "PHI.........................................(PHI)="},
            false);
        break;
    case 40:
        // M is not a stored value here: the third line derives it from the stresses S1 and S3 and
        // from pc. Only pc and the ultimate angle are read from the group.
        p.text_lines(
            {"Critere 36 avec initialisation de M", "f=q-MR(p+pc)", "M=S1*ABS(1-S3/S1)/(S1*(1+2*S3/S1)/3+Pc)"});
        p.block(
            {"PARAMETRE DE COHESION ......................(pc)=", "ANGLE DE FROTTEMENT ULTIME.............(PHIult)="});
        break;
    case 41:
        p.text_lines({"Critere du modele H1", "f=q-R(p+pc)", "R=fonction d'ecrouissage avec Rint=R0",
                      "pc est un parametre de cohesion = c/tan(phiu)"});
        p.block(
            {"PARAMETRE DE COHESION ......................(pc)=", "PARAMETRE DU DOMAINE ELASTIQUE .............(R0)=",
             "COEFFICIENT DE PRESSION DE TERRE AU REPOS ..(K0)="});
        break;
    case 51:
        p.heading_line("CRITERE DU MODELE GSSM (Gralen  Stabilized Soil Model");
        p.text_lines(Labels{"f = s1 -ko s3 - c [ 1 - exp (- a s3/c) ]"} + kGssmLines);
        // The plane form takes 9 + 2 = 11 labels. The space form takes 9 + 1 + 2 + 1 = 13, with
        // each third component placed directly after the first two.
        if (ndim == 2)
            p.block(kGssmPlane + kGssmNormal);
        else if (ndim == 3)
            p.block(kGssmPlane + Labels{" Coord verticale d un point de la grille ...(Zg)="} + kGssmNormal +
                    Labels{" 3e cosinus directeur de la normale ........(Nz)="});
        break;
    case 52:
        p.heading_line("POTENTIEL DU MODELE GSSM (Gralen  Stabilized Soil Model");
        // The potential needs only three values of its own in either dimension, although its text
        // repeats the lines on the distance to the grid.
        p.text_lines(Labels{"g = s1 -mo s3 - co [ 1 - exp (- bo s3/co) ]"} + kGssmLines);
        p.block(
            {" Pente asymptote de la courbe de rupture ...(mo)=", " Ord a l origine de la courbe de rupture ...(Co)=",
             " Parametre de courbure .....................(bo)="});
        break;
    default: break; // 0, 42 to 50, 53 to 59: no law to print
    }
}

// The lines of impecr for one pair.
class HardeningPrinter {
  public:
    // Works like the criterion printer but has no heading, because a hardening law is printed
    // below its criterion. k is the number of values of the pair and sets the length of its
    // blocks.
    HardeningPrinter(FView<double> vprop, int32_t ipos, int32_t k)
        : vprop_(vprop), ipos_(ipos), k_(k), unit_(esexe.listing_unit) {}

    void blank() const { fwrite(unit_, "()"); }
    void vocab_title(std::string_view key) const { aftitr(key, 11, 3, " "); }
    void text_line(std::string_view t) const { fwrite(unit_, "(15X,A,' : ',A)", t); }
    // With no item to write, the format ends at its first A, before the colon is reached. The
    // record therefore stays empty, unlike that of text_line.
    void empty_text() const { fwrite(unit_, "(15X,A,' : ',A)"); }
    void text_lines(const Labels &lines) const {
        for (const char *t : lines) text_line(t);
    }
    // Value lines: the keys label p(ipos + 1), p(ipos + 2), ...
    void value_lines(std::initializer_list<const char *> keys) const {
        // The keys are matched to the values by order alone, and their number is not compared with
        // k_. A pair that gains a parameter needs both a new key here and a new count in
        // tb_hardening_count.
        int32_t k = 0;
        for (const char *key : keys) afvalr(key, vprop_(ipos_ + ++k), 50, 16);
    }
    void block(const Labels &labels, bool blank_after) const {
        // As in the criterion blocks, the count k_ decides how many lines appear: labels beyond it
        // are not printed, and surplus values start again at the first label.
        fwrite_items(unit_, block_format(labels, blank_after, false), block_values(vprop_, ipos_, k_));
    }
    // A block whose format is written out (a line without a value inside).
    void block_format_as(std::string_view fmt) const { fwrite_items(unit_, fmt, block_values(vprop_, ipos_, k_)); }
    // One value against one label, the value at position k of the block.
    void single_value(const char *label, int32_t k) const {
        // k counts from 1, so k = 1 prints p(ipos + 1), the first value of the pair.
        fwrite_items(unit_, block_format({label}, false, false), block_values(vprop_, ipos_ + k - 1, 1));
    }

  private:
    FView<double> vprop_;
    int32_t ipos_, k_;
    int32_t unit_;
};

const char *const kH1A = " a........................................(a)=";
const char *const kH1B = "b.........................................(b)=";
// Common closing line of the pairs that accumulate the strain by increments: 34:3, 36:3, 38:3,
// 40:3 and 41:3.
const char *const kDevplasIncrement = "deps_devplas= (2/3*(dtens_eps_devp:dtens_eps_devp))^(1/2)";
// The pairs 6:2 and 6:3 add beta as a fourth label. The pair 26:1 writes the same three labels
// inside its own format.
const Labels kCamClaySlopes = {
    " Pente consolidation isotrope vierge...(lambda)=", " Pente compression isotrope surconsol...(kappa)=",
    " Indice des vides initial..................(eo)="};
const Labels kDepthLaw = {"ecrouissage volumique avec pc_o lineaire avec la profondeur",
                          "pc=pc_o exp (eps_vol_pl (1+eo)/(lambda-kappa))"};
// Shared by pairs whose values include C followed directly by D. The pair 30:3 places A before it
// and 27:2 places beta after it.
const Labels kCd = {" C........................................(C)=", " D........................................(D)="};

void print_hardening(const HardeningPrinter &p, int32_t icrit, int32_t iecr) {
    // Matches one criterion with any of the listed hardening codes: pair(6, {2, 3}) is true for
    // 6:2 and 6:3. The tests below do not overlap, so their order has no effect on what is
    // printed.
    auto pair = [&](int32_t c, std::initializer_list<int32_t> codes) {
        if (icrit != c) return false;
        for (int32_t h : codes)
            if (h == iecr) return true;
        return false;
    };

    if (pair(2, {1})) {
        // The blank record is written inside each branch and not once at the top, so that an
        // unknown pair leaves no trace in the listing.
        p.blank();
        p.vocab_title("BAOEC2LIN1");
        p.value_lines({"BAOEC2LIN2"});
    } else if (pair(2, {2, 3})) {
        p.blank();
        p.vocab_title("BAOEC2PRH1");
        p.value_lines({"BAOEC2PRHA", "BAOEC2PRHB"});
    } else if (pair(4, {1, 2})) {
        p.blank();
        p.empty_text();
        // The two codes share everything except this formula. In the second, phi = 30 degrees and
        // alpha eps_v_d = 0.1 give sin psi = 0.45, so psi = 26.7 degrees.
        p.text_line(iecr == 1 ? "psi = phi - alpha eps_v_d" : "sin psi = sin phi (1 - alpha eps_v_d)");
        p.text_lines({"en restant dans l intervalle [0,phi]", " eps_p_d**2 = (2/3) (epsp_d_ij epsp_d_ij) ",
                      " epsp_d etant le deviateur de epsp ", " epsp_d = epsp -1/3 tr(epsp) 1 "});
        p.block({" Coeff de variation de psi avec ........(ALPHA)="}, true);
    } else if (pair(5, {1})) {
        p.blank();
        p.vocab_title("BAOEC5ECLI");
        p.value_lines({"BAOEC5PARH"});
    } else if (pair(5, {2})) {
        p.blank();
        // With a = 0.02 and eta_max = 0.5, a strain of 0.005 gives eta = 0.25 and leaves 75
        // percent of alpha and k. From 0.01 on, eta stays at 0.5.
        p.text_lines(
            {"ecrouissage radoucissant: alpha et k multiplies ", "par 1-eta ; eta = Min (eps_v_p / a, eta_max) "});
        p.block(
            {" Parametre de decroissance..................(a)=", " Valeur maximale de eta...............(eta_max)="},
            true);
    } else if (pair(5, {3})) {
        p.blank();
        // The derived a, b and c make f peak at xmax and tend to fres. For fmax = 0.4, fres = 0.1
        // and xmax = 0.02 they are 40, 333.3 and 3333.3, so f(0.02) = 0.9333 / 2.3333 = 0.4 and
        // the limit b / c = 0.1. The formulas need fmax different from fres and a non-zero xmax.
        p.text_lines({"ecrouissage durcissant puis radoucissant: ", "alpha et k multiplies par 1+ eta",
                      "eta =f(eps_v_p) avec f(x)=(a x+b x**2)/(1+cx**2)",
                      "a = 2 fmax/xmax ; c = fmax /(fmax-fres)/xmax**2 ", "b = fres  c "});
        p.block({" Valeur maxi de eta......................(fmax)=", " Valeur residuelle de eta ...............(fres)=",
                 " Valeur de la def plast pour fmax .......(xmax)="},
                true);
    } else if (pair(5, {4})) {
        // The data condition 2 hmax < c epsm is checked when the group is read.
        p.blank();
        p.text_lines({"ecrouissage durcissant puis radoucissant: ", "alpha et k multiplies par 1+eta, eta=f(eps_v_p)",
                      "f(x)=cx si x < eps1 ", "f(x)=cx-x**2(c eps_m-hmax)/(eps_m-eps1)**2 si eps1 < x < epsm ",
                      "f(x)=hmin+(hmax-hmin) exp(-((x-eps_m)/beta)**2)"});
        // eps1 appears in the formulas but is not among the five values. The last formula starts
        // from hmax at x = epsm and decays to hmin at a rate set by beta.
        p.block({" Pente initiale de eta-eps_v_p..............(c)=", " Valeur maximum de eta ..................(hmax)=",
                 " Valeur residuelle de eta ...............(hmin)=", " Def vol plast pour eta maxi.............(epsm)=",
                 " Parametre de courbure du radoucissement.(beta)="},
                true);
    } else if (pair(6, {1}) || pair(19, {1})) {
        p.blank();
        p.vocab_title("BAOEC6CCMH");
        p.value_lines({"BAOEC6CCML", "BAOEC6CCMK", "BAOEC6EZER"});
    } else if (pair(6, {2, 3})) {
        p.blank();
        p.text_lines({"ecrouissage modifie pour remonter la ligne d etat critique:",
                      "pc/pc_0= exp [ (1+eo)/(lambda-kappa) eps_v_p + beta eps_d_p ]"});
        // Only the wording of the last label depends on the code; the values and their order are
        // the same.
        if (iecr == 2)
            p.block(kCamClaySlopes + Labels{" Coeff de epsilon_d dans la loi d ecr....(beta)="}, true);
        else
            p.block(kCamClaySlopes + Labels{" Coeff de eps_d dans la loi d ecr........(beta)="}, true);
    } else if (pair(6, {4, 5}) || pair(19, {4, 5})) {
        p.blank();
        p.text_line("ecrouissage affine par morceaux (nov 2015):");
        if (iecr == 5) p.text_line("  --variante avec ecrouissage positif seulement (pc croissant)");
        // Three breakpoints separate four slopes, which makes the seven values below. With pc0 =
        // 100, e1 = 0.01, a1 = 1000 and a2 = 500, a strain of 0.03 below e2 gives pc = 100 + 10 +
        // 10 = 120.
        p.text_lines({"pc(eps_v_p=0) =pc0", "eps_v_p < e1 :  dpc/d(eps_v_p)=a1",
                      "eps_v_p entre e1 et e2 :  dpc/d(eps_v_p)=a2", "eps_v_p entre e2 et e3 :  dpc/d(eps_v_p)=a3",
                      "eps_v_p > e3 :  dpc/d(eps_v_p)=a4"});
        p.block({" Parametre e1..............................(e1)=", " Parametre e2..............................(e2)=",
                 " Parametre e3..............................(e3)=", " Parametre a1..............................(a1)=",
                 " Parametre a2..............................(a2)=", " Parametre a3..............................(a3)=",
                 " Parametre a4..............................(a4)="},
                false);
    } else if (pair(6, {6}) || pair(19, {6})) {
        p.blank();
        p.text_lines(kDepthLaw + Labels{"pc_o = Max (pc_0, pz_o + Dpc * z (z=coord verticale)"});
        // Two values for the depth profile come before the three of 6:1, so lambda is third here
        // and first there. With pc_0 = 50, pz_o = 20, Dpc = -10 and z = -5, the maximum picks 70.
        p.value_lines({"BAOEC6PCZ0", "BAOEC6DPCV", "BAOEC6CCML", "BAOEC6CCMK", "BAOEC6EZER"});
    } else if (pair(6, {7}) || pair(19, {7})) {
        p.blank();
        p.text_lines(kDepthLaw + Labels{"pc_o = Max (pc_0, OCR x (q^2+M^2*p^2)/p )"});
        // One leading value instead of the two of 6:6, followed by the same three.
        p.value_lines({"BAOEC6OCR", "BAOEC6CCML", "BAOEC6CCMK", "BAOEC6EZER"});
    } else if (pair(8, {1})) {
        p.blank();
        // Text without values. impecr still advances the position by the pair's count, independent
        // of this branch.
        p.text_line("parametre d ecrouissage =   deformation volumique plastique");
    } else if (pair(9, {1})) {
        p.blank();
        // Before any plastic strain gp = 0, so x = 0 and h = 0, and A starts from 27 x 3 / (3 x 3)
        // = 9.
        p.text_lines({"ecrouissage: ", "A = 27(3+h(x))/[(2h(x)+3)(3-h(x))] ", "h = (x**2/4+c*x)-x/2 ",
                      "c = 6 sin phip / (3 - sin phip) ", "x = gp  (3 p0 / eps0) (p0/sig_n)**beta / p0 ",
                      "sig_n = [(sig1**2+sig2**2+sig3**2)/3]**1/2 ", "gp= ( eps_p : eps_p /2 )**1/2 "});
        p.block(
            {" EPS0................................ ...(EPSO)=", " ANGLE DE FROTTEMENT AU PIC.............(PHICV)=",
             " BETA....................................(BETA)=", " P0........................................(PO)="},
            true);
    } else if (pair(19, {2})) {
        p.blank();
        p.vocab_title("BAOEC6CCM1");
        p.vocab_title("BAOEC6CCM2");
        p.value_lines({"BAOEC6CCML", "BAOEC6CCMK", "BAOEC6EZER"});
    } else if (pair(24, {1})) {
        p.blank();
        p.vocab_title("BAOEC24ECR");
        p.value_lines({"BAOEC24LAM"});
    } else if (pair(24, {2})) {
        p.blank();
        p.vocab_title("BAOEC24EC2");
        p.value_lines({"BAOEC24LAM", "BAOEC24MU"});
    } else if (pair(25, {1})) {
        p.blank();
        p.vocab_title("BAOEC25ECR");
        p.block(kCd, true);
    } else if (pair(26, {1})) {
        p.blank();
        p.text_line("ecrouissage: pc=pc_0 exp (eps_vol_pl (1+eo)/(lambda-kappa))");
        // The line on A stands between the third and fourth values and takes none itself.
        // block_format gives every label a number, so this format is written out by hand; its text
        // is already quoted and has four E12.5 fields.
        p.block_format_as("(15X,' Pente consolidation isotrope vierge...(lambda)=',E12.5/"
                          "15X,' Pente compression isotrope surconsol...(kappa)=',E12.5/"
                          "15X,' Indice des vides initial..................(eo)=',E12.5/"
                          "15X,'ecrouissage: A'/"
                          "15X,' facteur de da.............................(mu)=',E12.5/)");
    } else if (pair(27, {1})) {
        p.blank();
        p.vocab_title("BAOEC27V1");
        p.block({" C.......................................(C)=", " D.......................................(D)="},
                true);
    } else if (pair(27, {2})) {
        p.blank();
        p.vocab_title("BAOEC27V2");
        p.block(kCd + Labels{" beta..................................(beta)="}, true);
    } else if (pair(27, {3})) {
        p.blank();
        // The second term recalls X as it grows, so under steady loading with d_eps equal to ppoin
        // it settles at C / D: 20 for C = 1000 and D = 50.
        p.text_line("ecrouissage: X = C*eps et dX = C*d_eps - D*X*ppoin");
        p.block(kCd, true);
    } else if (pair(30, {1})) {
        p.blank();
        // Plastic compression has a negative trace and raises pc: A = 20 with a trace of -0.01
        // multiplies pc0 by exp(0.2) = 1.22.
        p.text_lines({"ecrouissage volumique ", "pc = pc0 exp (- A tr(eps_p) )"});
        p.block({" A........................................(A)="}, true);
    } else if (pair(30, {2})) {
        p.blank();
        p.text_lines({"ecrouissage volumique ", "pc = pc0 exp (-A tr(eps_p) + B eps_d_p)"});
        p.block({" A........................................(A)=", " B........................................(B)="},
                true);
    } else if (pair(30, {3})) {
        p.blank();
        p.text_lines(
            {"ecrouissage volumique + cin non lin", "pc = pc0 exp (- A tr(eps_p) )", "dX = C*d_eps - D*X*ppoin "});
        p.block(Labels{" A........................................(A)="} + kCd, true);
    } else if (pair(31, {1})) {
        p.blank();
        p.text_lines({"ecrouissage du HSM - mecanisme frottant ", "dgamma_p = ... - pas de parametres"});
    } else if (pair(33, {1})) {
        p.blank();
        // The strain moves sin fim from its initial to its ultimate value. For 0.3 and 0.5 with A
        // = 100 and eps_v_p = 0.01 the result is 0.3 + 0.2 x 0.632 = 0.426.
        p.text_lines({"Mohr Coulomb : loi d ecrouissage exponentielle ",
                      "sin fim = sin fi0 + (sin fi_ult-sin fi_0) *(1-exp (-A eps_v_p))"});
        p.block({" A....................................... (A)="}, false);
    } else if (pair(33, {2})) {
        p.blank();
        // A is the strain at which half of the bracket is reached: the bracket is 0 at eps_v_p = 0
        // and 1/2 at eps_v_p = A, so A must not be zero.
        p.text_lines({"Mohr Coulomb : loi d ecrouissage hyperbolique ", "sin fim = Max (sin sin fi_ult, ",
                      " sin fi0 + (sin fi_ult/Rf -sin fi_0) * [ 1- A / (A + eps_v_p) ] ) "});
        p.block({" A........................................(A)=", " Rf......................................(Rf)="},
                false);
    } else if (pair(34, {1, 2, 3}) || pair(36, {1, 2, 3})) {
        p.blank();
        // R starts at 1, has gained a / 2 when the strain equals b, and tends to 1 + a.
        p.text_lines({"Modele H1 - Loi d'ecrouissage isotrope", "R= 1+a eps_devplas/(b+eps_devplas)"});
        p.block({kH1A, kH1B}, false);
        // The three codes share R and its two values and differ only in how the strain is
        // measured: from the multiplier, from the total plastic strain, or summed from increments.
        p.text_line(iecr == 1   ? "deps_devplas=dlamda/(Mc p)"
                    : iecr == 2 ? "eps_devplas= (2/3*(tens_eps_devp:tens_eps_devp))^(1/2)"
                                : kDevplasIncrement);
    } else if (pair(38, {3})) {
        p.blank();
        // F is the share of the rupture strength in use. At F = 1 the limit XF falls to 1; with X
        // = 1, F = 0.5 gives XF = 2 for any k.
        p.text_lines({"ECROUISSAGE CINEMATIQUE NON LINEAIRE", "Hij=GAMA.(1-A/XF).Slij/NORME(Slij)",
                      "DALPHA=lamda.GAMMA.(1-A/XF).Slij/NORME(Slij)", "F=q/(M.p+N)", "XF=1+(X*(1-F)/F)^k"});
        p.block(
            {"GAMMA.....................................(GAMMA)=", "X.............................................(X)=",
             "k.............................................(k)="},
            false);
        p.text_line(kDevplasIncrement);
    } else if (pair(40, {3})) {
        // The one value of the pair is b of the law; a is taken from the
        // state (the value of R reached by the criterion's initialisation).
        p.blank();
        p.text_lines({"Modele H1 - Loi d'ecrouissage isotrope", "R= 1+a eps_devplas/(b+eps_devplas)"});
        p.single_value(kH1B, 1);
        p.text_line(kDevplasIncrement);
    } else if (pair(41, {3})) {
        p.blank();
        // The second value is an angle that sets the bound Rf: 30 degrees with sin(3teta) = 1
        // gives Rf = 1.2. From R0 = 0.2, R is then 0.7 when EPSDP equals b. R0 itself is printed
        // with criterion 41.
        p.text_lines({"Modele H1 FINAL - Loi d'ecrouissage isotrope", "R= R0+(Rf-R0)*EPSDP/(b+EPSDP)",
                      "Rf=6*sinPHI/(3-sinPHI*sin(3teta))"});
        p.block({"b.......................................(b)=", "PHIultime..............................(Phi)="},
                false);
        p.text_line(kDevplasIncrement);
    }
    // Any other pair, 41:1 among them, prints nothing.
}

} // namespace

void impcrt(FView<int32_t>, FView<double> vprop, int32_t &ipos, int32_t ndim, int32_t icode, std::string_view key) {
    // With mexe at 0 the position does not move either. A caller that needs the position of the
    // next law in that case cannot take it from ipos.
    if (esexe.mexe == 0) return;
    const int32_t n = tb_criterion_count(icode, ndim);
    const CriterionPrinter printer(vprop, ipos, n, message_text(key));
    print_criterion(printer, ndim, icode);
    // Done after the print, since the labels are matched to the values from the old position. The
    // next call then starts at the value following this law.
    ipos += n;
}

void impecr(FView<int32_t>, FView<double> vprop, int32_t &ipos, int32_t, int32_t icrit, int32_t iecr) {
    // Same rule as in impcrt: a run without this print leaves ipos unchanged.
    if (esexe.mexe == 0) return;
    // The hardening counts are the same in 2D and 3D.
    const int32_t k = tb_hardening_count(icrit, iecr);
    const HardeningPrinter printer(vprop, ipos, k);
    print_hardening(printer, icrit, iecr);
    // The step comes from the pair's count and not from what was printed, so it is also made for a
    // pair that has no text above.
    ipos += k;
}

} // namespace voran
