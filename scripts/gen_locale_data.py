#!/usr/bin/env python3
"""Writes core/string/locale_data.gen.h: the language, script and country
codes with their English names, and the scripts each language is written in.

The codes, their order and the language scripts are kept below; the names
come from Debian's iso-codes package (/usr/share/iso-codes/json), tidied and
overridden where the standard's wording reads badly in a locale name.

Run from the repository root:  python3 scripts/gen_locale_data.py
"""

import json
import os
import re
import sys

ISO_DIR = "/usr/share/iso-codes/json"
OUT = os.path.join("core", "string", "locale_data.gen.h")

# Language codes in table order, each followed by its scripts.
LANGUAGES = """
aa Latn; ab Cyrl; ace Latn; ach Latn; ada Latn; ady Cyrl; ae Avst; aeb Arab; af Latn; afh Latn;
agq Latn; ain Kana Latn; agr Latn; ak Latn; akk Xsux; akz Latn; ale Latn; aln Latn; alt Cyrl;
am Ethi; an Latn; ang Latn; anp Deva; ar Arab Syrc; arc Armi Nbat Palm; arn Latn; aro Latn;
arp Latn; arq Arab; ars Arab; arw Latn; ary Arab; arz Arab; as Beng; asa Latn; ase; ast Latn;
av Cyrl; avk Latn; awa Deva; ayc Latn; ay Latn; az Latn Arab Cyrl; ba Cyrl; bal Arab Latn;
ban Latn Bali; bar Latn; bas Latn; bax Bamu; bbc Latn Batk; bbj Latn; be Cyrl; bej Arab; bem Latn;
ber Latn Arab Tfng; bew Latn; bez Latn; bfd Latn; bfq Taml; bg Cyrl; bhb Deva; bgn Arab; bho Deva;
bi Latn; bik Latn; bin Latn; bjn Latn; bkm Latn; bla Latn; bm Latn Nkoo; bn Beng; bo Tibt;
bpy Beng; bqi Arab; br Latn; brh Arab Latn; brx Deva; bs Latn Cyrl; bss Latn; bua Cyrl;
bug Latn Bugi; bum Latn; byn Ethi; byv Latn; ca Latn; cad Latn; car Latn; cay Latn; cch Latn;
ccp Cakm Beng; ce Cyrl; ceb Latn; cgg Latn; ch Latn; chb Latn; chg Arab; chk Latn; chm Cyrl;
chn Latn; cho Latn; chp Latn Cans; chr Cher; chy Latn; cic Latn; ckb Arab; cmn Hant Hans Hani;
co Latn; cop Copt Arab Grek; cps Latn; cr Cans Latn; crh Cyrl; crs Latn; cs Latn; csb Latn;
cu Cyrl; cv Cyrl; cy Latn; da Latn; dak Latn; dar Cyrl; dav Latn; de Latn Runr; del Latn;
den Latn Cans; dgr Latn; din Latn; dje Latn; doi Deva Arab Takr; dsb Latn; dtp Latn; dua Latn;
dum Latn; dv Thaa; dyo Latn Arab; dyu Latn; dz Tibt; dzg Latn; ebu Latn; ee Latn; efi Latn;
egl Latn; egy Egyp; eka Latn; el Grek; elx Xsux; en Latn Dsrt Shaw; enm Latn; eo Latn; es Latn;
esu Latn; et Latn; eu Latn; ewo Latn; ext Latn; fa Arab; fan Latn; fat Latn; ff Latn Adlm; fi Latn;
fil Latn Tglg; fit Latn; fj Latn; fo Latn; fon Latn; fr Latn Dupl; frc Latn; frm Latn; fro Latn;
frp Latn; frr Latn; frs Latn; fur Latn; fy Latn; ga Latn; gaa Latn; gag Latn Cyrl; gan Hans Hani;
gay Latn; gba Latn; gbz Arab; gd Latn; gez Ethi; gil Latn; gl Latn; glk Arab; gmh Latn; gn Latn;
goh Latn; gom Deva Latn Knda Mlym Arab; gon Deva Telu; gor Latn; got Goth; grb Latn; grc Grek;
gsw Latn; gu Gujr; guc Latn; gur Latn; guz Latn; gv Latn; gwi Latn; ha Latn Arab; hai Latn;
hak Hans Hant Hani; haw Latn; he Hebr; hi Deva Latn Mahj; hif Deva Latn; hil Latn; hit Xsux;
hmn Latn Hmng; ho Latn; hne Deva; hr Latn; hsb Latn; hsn Hans Hani; ht Latn; hu Latn; hup Latn;
hus Latn; hy Armn; hz Latn; ia Latn; iba Latn; ibb Latn; id Latn Arab; ie Latn; ig Latn;
ii Yiii Latn; ik Latn; ilo Latn; inh Cyrl; io Latn; is Latn; it Latn; iu Cans Latn; izh Latn;
ja Jpan Hani Hira Kana; jam Latn; jbo Latn; jgo Latn; jmc Latn; jpr Hebr; jrb Hebr; jut Latn;
jv Latn Java; ka Geor; kaa Cyrl Latn; kab Latn; kac Latn; kaj Latn; kam Latn; kaw Bali Java Kawi;
kbd Cyrl; kbl Arab; kcg Latn; kde Latn; kea Latn; ken Latn; kfo Latn; kg Latn; kgp Latn;
kha Latn Beng; kho Brah Khar; khq Latn; khw Arab; ki Latn; kiu Latn; kj Latn; kk Cyrl Arab;
kkj Latn; kl Latn; kln Latn; km Khmr; kmb Latn; kn Knda; ko Kore Hang Hani; koi Cyrl;
kok Deva Latn; kos Latn; kpe Latn; kr Latn; krc Cyrl; kri Latn; krj Latn; krl Latn; kru Deva;
ks Arab Deva; ksb Latn; ksf Latn; ksh Latn; ku Latn Arab Cyrl; kum Cyrl; kut Latn; kv Cyrl Perm;
kw Latn; ky Cyrl Arab Latn; la Latn; lad Hebr; lag Latn; lah Arab; lam Latn; lb Latn;
lez Cyrl Aghb; lfn Latn Cyrl; lg Latn; li Latn; lij Latn; liv Latn; lkt Latn; lmo Latn; ln Latn;
lo Laoo; lol Latn; lou Latn; loz Latn; lrc Arab; lt Latn; ltg Latn; lu Latn; lua Latn; lui Latn;
lun Latn; luo Latn; lus Beng; luy Latn; lv Latn; lzh Hant; lzz Latn Geor; mad Latn; maf Latn;
mag Deva; mai Deva Tirh; mak Latn Bugi; man Latn Nkoo; mas Latn; mde Arab Latn; mdf Cyrl;
mdr Latn Bugi; men Latn Mend; mer Latn; mfe Latn; mg Latn; mga Latn; mgh Latn; mgo Latn; mh Latn;
mhr Cyrl; mi Latn; mic Latn; min Latn; miq Latn; mjw Latn; mk Cyrl; ml Mlym; mn Cyrl Mong Phag;
mnc Mong; mni Beng Mtei; mnw Mymr; mos Latn; moh Latn; mr Deva Modi; mrj Cyrl; ms Latn Arab;
mt Latn; mua Latn; mus Latn; mwl Latn; mwr Deva; mwv Latn; my Mymr; mye Latn; myv Cyrl; mzn Arab;
na Latn; nah Latn; nan Hans Hant Hani Latn; nap Latn; naq Latn; nb Latn; nd Latn; nds Latn;
ne Deva; new Deva; nhn Latn; ng Latn; nia Latn; niu Latn; njo Latn; nl Latn; nmg Latn; nn Latn;
nnh Latn; nog Cyrl; non Runr; nov Latn; nqo Nkoo; nr Latn; nso Latn; nus Latn; nv Latn;
nwc Ranj Newa Deva Sidd Brah; ny Latn; nym Latn; nyn Latn; nyo Latn; nzi Latn; oc Latn;
oj Cans Latn; om Latn Ethi; or Orya; os Cyrl; osa Osge Latn; ota Arab; pa Guru Arab; pag Latn;
pal Phli Phlp; pam Latn; pap Latn; pau Latn; pcd Latn; pcm Latn; pdc Latn; pdt Latn; peo Xpeo;
pfl Latn; phn Phnx; pi Latn Deva Mymr Sinh Thai; pl Latn; pms Latn; pnt Grek Cyrl Latn; pon Latn;
pr Latn; prg Latn; pro Latn; prs Arab; ps Arab; pt Latn; qu Latn; quc Latn; qug Latn; quy Latn;
quz Latn; raj Deva; rap Latn; rar Latn; rgn Latn; rif Latn Tfng; rm Latn; rn Latn; ro Latn Cyrl;
rof Latn; rom Latn Cyrl; rtm Latn; ru Cyrl; rue Cyrl; rug Latn; rup Latn; rw Latn; rwk Latn;
sa Deva Gran Shrd Sidd Sinh; sad Latn; sah Cyrl; sam Samr Hebr; saq Latn; sas Latn;
sat Olck Beng Deva Latn Orya; saz Saur; sba Latn; sbp Latn; sc Latn; scn Latn; sco Latn;
sd Arab Deva Khoj Sind; sdc Latn; sdh Arab; se Latn Cyrl Arab; see Latn; seh Latn; sei Latn;
sel Cyrl; ses Latn; sg Latn; sga Latn Ogam; sgs Latn; sh Latn Cyrl; shi Tfng Latn Arab; shn Mymr;
shs Latn Dupl; shu Arab; si Sinh; sid Latn; sk Latn; sl Latn; sli Latn; sly Latn; sm Latn;
sma Latn; smj Latn; smn Latn; sms Latn; sn Latn; snk Latn; so Latn Arab Osma; sog Sogd Syrc Mani;
son Latn Arab; sq Latn Elba; sr Cyrl Latn; srn Latn; srr Latn; ss Latn; ssy Latn; st Latn;
stq Latn; su Latn Sund; suk Latn; sus Latn Arab; sux Xsux; sv Latn; sw Latn; swb Arab Latn;
swc Arab Latn; syc Syrc; syr Syrc; szl Latn; ta Taml; tcy Knda; te Telu; tem Latn; teo Latn;
ter Latn; tet Latn; tg Cyrl Arab Latn; th Thai; the Deva; ti Ethi; tig Ethi; tiv Latn;
tk Latn Arab Cyrl; tkl Latn; tkr Latn Cyrl; tl Latn Arab Blis; tlh Piqd Latn; tli Latn;
tly Latn Arab Cyrl; tmh Latn; tn Latn; to Latn; tog Latn; tpi Latn; tr Latn Arab; tru Latn Syrc;
trv Latn; ts Latn; tsd Grek; tsi Latn; tt Cyrl; ttt Latn Arab Cyrl; tum Latn; tvl Latn; tw Latn;
twq Latn; ty Latn; tyv Cyrl; tzm Latn Tfng; udm Cyrl Latn; ug Arab Cyrl Latn; uga Ugar; uk Cyrl;
umb Latn; unm Latn; ur Arab; uz Latn Cyrl Arab; vai Vaii Latn; ve Latn; vec Latn; vep Latn;
vi Latn Hani; vls Latn; vmf Latn; vo Latn; vot Latn; vro Latn; vun Latn; wa Latn; wae Latn;
wal Ethi; war Latn; was Latn; wbp Latn; wo Latn Arab; wuu Hans Hani; xal Cyrl; xh Latn; xmf Geor;
xog Latn; yao Latn; yap Latn; yav Latn; ybb Latn; yi Hebr; yo Latn; yrl Latn; yue Hant Hans Hani;
yuw Latn; za Latn Hans Hani; zap Latn; zbl Blis; zea Latn; zen Tfng; zgh Tfng;
zh Hans Hant Hani Bopo Latn Phag; zu Latn; zun Latn; zza Latn;
"""

SCRIPTS = """
Adlm Afak Aghb Ahom Arab Armi Armn Avst Bali Bamu Bass Batk Beng Bhks Blis Bopo Brah Brai Bugi Buhd
Cakm Cans Cari Cham Cher Chrs Cirt Copt Cpmn Cprt Cyrl Deva Diak Dogr Dsrt Dupl Egyd Egyh Egyp Elba
Elym Ethi Geok Geor Glag Gong Gonm Goth Gran Grek Gujr Guru Hang Hani Hano Hans Hant Hatr Hebr Hira
Hluw Hmng Hmnp Hung Inds Ital Java Jurc Kali Kana Kawi Khar Khmr Khoj Kitl Kits Knda Kpel Kthi Lana
Laoo Latn Leke Lepc Limb Lina Linb Lisu Loma Lyci Lydi Mahj Maka Mand Mani Marc Maya Medf Mend Merc
Mero Mlym Modi Mong Moon Mroo Mtei Mult Mymr Nagm Nand Narb Nbat Newa Nkdb Nkgb Nkoo Nshu Ogam Olck
Orkh Orya Osge Osma Ougr Palm Pauc Pcun Pelm Perm Phag Phli Phlp Phlv Phnx Piqd Plrd Prti Psin Ranj
Rjng Rohg Roro Runr Samr Sara Sarb Saur Sgnw Shaw Shrd Shui Sidd Sind Sinh Sogd Sogo Sora Soyo Sund
Sylo Syrc Tagb Takr Tale Talu Taml Tang Tavt Telu Teng Tfng Tglg Thaa Thai Tibt Tirh Tnsa Toto Ugar
Vaii Visp Vith Wara Wcho Wole Xpeo Xsux Yezi Yiii Zanb
"""

COUNTRIES = """
AC AD AE AF AG AI AL AM AN AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR
BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CP CR CQ CU CV CW CX CY CZ DE DG DJ DK DM DO
DZ EA EC EE EG EH ER ES ET EU EZ FI FJ FK FM FO FR FX GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS
GT GU GW GY HK HM HN HR HT HU IC ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR
KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV
MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE
RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TA TC TD TF TG TH TJ TK
TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS XK YE YT ZA ZM ZW
"""

# Names that the standard lacks, or words better than its wording.
LANGUAGE_NAMES = {
    "ain": "Ainu",
    "arc": "Aramaic",
    "ber": "Berber",
    "bik": "Bikol",
    "egy": "Ancient Egyptian",
    "el": "Greek",
    "gd": "Scottish Gaelic",
    "ht": "Haitian Creole",
    "ia": "Interlingua",
    "ky": "Kyrgyz",
    "li": "Limburgish",
    "lus": "Mizo",
    "mgo": "Meta\u02bc",
    "mi": "M\u0101ori",
    "nah": "Nahuatl",
    "nso": "Northern Sotho",
    "or": "Odia",
    "pa": "Punjabi",
    "pfl": "Palatine German",
    "pr": "Pirate",
    "pro": "Old Proven\u00e7al",
    "ps": "Pashto",
    "rup": "Aromanian",
    "son": "Songhai",
    "stq": "Saterland Frisian",
    "to": "Tongan",
    "tog": "Nyasa Tonga",
    "ug": "Uyghur",
    "vls": "West Flemish",
    "vmf": "Main-Franconian",
}

SCRIPT_NAMES = {
    # Newer than the iso-codes list.
    "Chrs": "Chorasmian",
    "Cpmn": "Cypro-Minoan",
    "Diak": "Dives Akuru",
    "Dogr": "Dogra",
    "Elym": "Elymaic",
    "Gong": "Gunjala Gondi",
    "Gonm": "Masaram Gondi",
    "Hmnp": "Nyiakeng Puachue Hmong",
    "Kawi": "Kawi",
    "Maka": "Makasar",
    "Medf": "Medefaidrin",
    "Nagm": "Nag Mundari",
    "Nand": "Nandinagari",
    "Nkdb": "Naxi Dongba",
    "Ougr": "Old Uyghur",
    "Pcun": "Proto-Cuneiform",
    "Pelm": "Proto-Elamite",
    "Psin": "Proto-Sinaitic",
    "Ranj": "Ranjana",
    "Rohg": "Hanifi Rohingya",
    "Shui": "Shuishu",
    "Sogd": "Sogdian",
    "Sogo": "Old Sogdian",
    "Soyo": "Soyombo",
    "Tnsa": "Tangsa",
    "Toto": "Toto",
    "Vith": "Vithkuqi",
    "Wcho": "Wancho",
    "Yezi": "Yezidi",
    "Zanb": "Zanabazar Square",
    # Readable forms.
    "Cans": "Unified Canadian Aboriginal Syllabics",
    "Hans": "Simplified Han",
    "Hant": "Traditional Han",
    "Nkoo": "N\u2019Ko",
}

COUNTRY_NAMES = {
    # Exceptionally reserved and withdrawn codes.
    "AC": "Ascension Island",
    "AN": "Netherlands Antilles",
    "CP": "Clipperton Island",
    "CQ": "Sark",
    "DG": "Diego Garcia",
    "EA": "Ceuta and Melilla",
    "EU": "European Union",
    "EZ": "Eurozone",
    "FX": "France, Metropolitan",
    "IC": "Canary Islands",
    "TA": "Tristan da Cunha",
    "XK": "Kosovo",
    # Readable forms.
    "BL": "St. Barth\u00e9lemy",
    "BN": "Brunei",
    "CD": "Democratic Republic of the Congo",
    "CG": "Republic of the Congo",
    "FK": "Falkland Islands",
    "FM": "Micronesia",
    "PS": "Palestine",
    "RU": "Russia",
    "SH": "Saint Helena",
    "US": "United States of America",
    "VA": "Vatican City",
    "VG": "British Virgin Islands",
    "VI": "U.S. Virgin Islands",
}


def tidy(name, cut_comma):
    # "Nepali (macrolanguage)", "Old English (ca. 450-1100)", "Modi, Moḍī".
    name = re.sub(r"\s*\([^)]*\)\s*$", "", name)
    if cut_comma and ", " in name:
        name = name.split(", ")[0]
    return name


def load(file_name, key):
    with open(os.path.join(ISO_DIR, file_name), encoding="utf-8") as f:
        return json.load(f)[key]


def language_lookup():
    names = {}
    # Individual languages first, then the 639-2 and 639-5 collective codes.
    for file_name, key in (("iso_639-3.json", "639-3"), ("iso_639-2.json", "639-2"), ("iso_639-5.json", "639-5")):
        for entry in load(file_name, key):
            name = entry.get("common_name", entry["name"])
            for code_key in ("alpha_2", "alpha_3"):
                if code_key in entry:
                    names.setdefault(entry[code_key], name)
    return names


def resolve(codes, overrides, lookup, cut_comma, what):
    rows = []
    for code in codes:
        name = overrides.get(code)
        if name is None:
            if code not in lookup:
                sys.exit(f"no name for {what} {code}")
            name = tidy(lookup[code], cut_comma)
        rows.append((code, name))
    return rows


def c_string(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte < 0x80 and byte != 0x22 and byte != 0x5C:
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    languages = []
    for item in LANGUAGES.split(";"):
        parts = item.split()
        if parts:
            languages.append((parts[0], parts[1:]))
    scripts = SCRIPTS.split()
    countries = COUNTRIES.split()

    language_rows = resolve([code for code, _ in languages], LANGUAGE_NAMES, language_lookup(), False, "language")
    script_lookup = {e["alpha_4"]: e["name"] for e in load("iso_15924.json", "15924")}
    script_rows = resolve(scripts, SCRIPT_NAMES, script_lookup, True, "script")
    country_lookup = {}
    for entry in load("iso_3166-1.json", "3166-1"):
        country_lookup[entry["alpha_2"]] = entry.get("common_name", entry["name"])
    country_rows = resolve(countries, COUNTRY_NAMES, country_lookup, False, "country")

    lines = [
        "// Generated by scripts/gen_locale_data.py from Debian's iso-codes; do not edit.",
        "// Included once, by locale_data.cpp.",
        "",
        "#pragma once",
        "",
    ]

    def table(c_type, name, rows):
        lines.append(f"const {c_type} {name}[] = {{")
        for a, b in rows:
            lines.append(f"\t{{ {c_string(a)}, {c_string(b)} }},")
        lines.append("};")
        lines.append("")

    table("LocaleCodeName", "locale_language_names", language_rows)
    table("LocaleCodeName", "locale_script_names", script_rows)
    table("LocaleCodeName", "locale_country_names", country_rows)
    table("LocaleCodeName", "locale_language_scripts", [(code, " ".join(s)) for code, s in languages if s])

    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
    print(f"{OUT}: {len(language_rows)} languages, {len(script_rows)} scripts, {len(country_rows)} countries")


if __name__ == "__main__":
    main()
