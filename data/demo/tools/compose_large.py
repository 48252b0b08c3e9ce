#!/usr/bin/env python3
"""Composes acts/2014-sb-312.txt, the large act of the demo collection: a fictional act on local
roads and traffic signs with more than 300 sections in parts, heads and divisions, paragraphs,
letters and points, notes, internal links and links to other acts of the collection, tables with
cells spanning rows, pictures of traffic signs, and an amendment by act No. 94/2019 Sb.

The wording is put together from the phrases below; every choice depends only on the number of
the section and of the paragraph, so the output is the same on every run. Run it after changing
a phrase and commit both this script and its output:

    python3 data/demo/tools/compose_large.py
"""
from pathlib import Path

TARGET = Path(__file__).resolve().parent.parent / "acts" / "2014-sb-312.txt"

# Parts: (number, label, title, [heads]); heads: (number, label, title, first section, last
# section, topic, [divisions]); divisions: (number, title, first section).
PARTS = [
    (1, "ČÁST PRVNÍ", "OBECNÁ USTANOVENÍ", [
        (1, "HLAVA I", "ZÁKLADNÍ USTANOVENÍ", 1, 12, "obecne", []),
        (2, "HLAVA II", "KATEGORIE A TŘÍDY MÍSTNÍCH KOMUNIKACÍ", 13, 30, "kategorie", []),
    ]),
    (2, "ČÁST DRUHÁ", "SPRÁVA A ÚDRŽBA MÍSTNÍCH KOMUNIKACÍ", [
        (1, "HLAVA I", "SPRÁVA MÍSTNÍCH KOMUNIKACÍ", 31, 60, "sprava", []),
        (2, "HLAVA II", "ÚDRŽBA", 61, 100, "udrzba", [
            (1, "Běžná údržba", 61), (2, "Zimní údržba", 81)]),
        (3, "HLAVA III", "OPRAVY A REKONSTRUKCE", 101, 125, "opravy", []),
    ]),
    (3, "ČÁST TŘETÍ", "UŽÍVÁNÍ MÍSTNÍCH KOMUNIKACÍ", [
        (1, "HLAVA I", "OBECNÉ UŽÍVÁNÍ", 126, 145, "uzivani", []),
        (2, "HLAVA II", "ZVLÁŠTNÍ UŽÍVÁNÍ", 146, 175, "zvlastni", []),
        (3, "HLAVA III", "UZAVÍRKY A OBJÍŽĎKY", 176, 195, "uzavirky", []),
    ]),
    (4, "ČÁST ČTVRTÁ", "DOPRAVNÍ ZNAČENÍ", [
        (1, "HLAVA I", "SVISLÉ DOPRAVNÍ ZNAČENÍ", 196, 225, "svisle", []),
        (2, "HLAVA II", "VODOROVNÉ DOPRAVNÍ ZNAČENÍ", 226, 245, "vodorovne", []),
        (3, "HLAVA III", "SVĚTELNÉ SIGNÁLY", 246, 260, "signaly", []),
    ]),
    (5, "ČÁST PÁTÁ", "POPLATKY A PŘESTUPKY", [
        (1, "HLAVA I", "POPLATKY", 261, 280, "poplatky", []),
        (2, "HLAVA II", "PŘESTUPKY", 281, 305, "prestupky", []),
    ]),
    (6, "ČÁST ŠESTÁ", "SPOLEČNÁ, PŘECHODNÁ A ZMOCŇOVACÍ USTANOVENÍ", [
        (0, None, None, 306, 320, "zaverecne", []),
    ]),
]

SUBJECTS = {
    "obecne": ["Obec", "Správce místní komunikace", "Vlastník místní komunikace",
               "Silniční správní úřad"],
    "kategorie": ["Obec", "Silniční správní úřad", "Správce místní komunikace"],
    "sprava": ["Správce místní komunikace", "Obec", "Vlastník přilehlé nemovitosti",
               "Silniční správní úřad", "Provozovatel technické infrastruktury"],
    "udrzba": ["Správce místní komunikace", "Obec", "Zhotovitel údržby",
               "Vlastník přilehlé nemovitosti"],
    "opravy": ["Správce místní komunikace", "Stavebník", "Obec", "Zhotovitel stavby"],
    "uzivani": ["Účastník provozu", "Chodec", "Řidič vozidla", "Cyklista"],
    "zvlastni": ["Žadatel o povolení", "Silniční správní úřad", "Držitel povolení",
                 "Správce místní komunikace"],
    "uzavirky": ["Silniční správní úřad", "Žadatel o uzavírku", "Správce místní komunikace",
                 "Policie"],
    "svisle": ["Správce místní komunikace", "Obec", "Silniční správní úřad"],
    "vodorovne": ["Správce místní komunikace", "Zhotovitel značení", "Obec"],
    "signaly": ["Správce světelného signalizačního zařízení", "Obec", "Policie"],
    "poplatky": ["Poplatník", "Obec", "Správce poplatku"],
    "prestupky": ["Silniční správní úřad", "Obecní úřad obce s rozšířenou působností",
                  "Policie"],
    "zaverecne": ["Ministerstvo dopravy", "Obec", "Silniční správní úřad"],
}

PREDICATES = ["je povinen", "může", "zajistí, aby bylo možno", "odpovídá za to, že bude",
              "je oprávněn", "je povinen nejpozději do 30 dnů"]

OBJECTS = {
    "obecne": ["chránit místní komunikaci před poškozením",
               "spravovat místní komunikace ve svém vlastnictví",
               "vést pasport místních komunikací",
               "dbát na bezpečnost a plynulost provozu"],
    "kategorie": ["zařadit místní komunikaci do příslušné třídy",
                  "vyřadit místní komunikaci, která přestala plnit svůj účel",
                  "vyznačit hranice obytné zóny",
                  "určit pěší zónu na návrh obce"],
    "sprava": ["udržovat místní komunikaci ve stavu odpovídajícím jejímu určení",
               "provádět pravidelné prohlídky místní komunikace",
               "odstranit překážku, která ohrožuje provoz",
               "vést evidenci závad sjízdnosti a schůdnosti",
               "projednat umístění vedení technické infrastruktury"],
    "udrzba": ["odstraňovat nečistoty z povrchu vozovky",
               "zmírňovat závady ve schůdnosti chodníků posypem",
               "udržovat odvodňovací zařízení v průtočném stavu",
               "prořezávat zeleň zasahující do průjezdního profilu",
               "odklízet sníh z přechodů pro chodce"],
    "opravy": ["zajistit opravu výtluků ve vozovce",
               "uvést místní komunikaci po skončení stavby do původního stavu",
               "oznámit zahájení rekonstrukce silničnímu správnímu úřadu",
               "předat dokumentaci skutečného provedení stavby"],
    "uzivani": ["užívat místní komunikaci obvyklým způsobem",
                "přizpůsobit užívání stavebnímu a dopravně technickému stavu komunikace",
                "neohrožovat ostatní účastníky provozu",
                "dodržovat pokyny dané dopravním značením"],
    "zvlastni": ["užívat místní komunikaci jinak než obvyklým způsobem jen s povolením",
                 "umístit reklamní zařízení jen v rozsahu povolení",
                 "uvést místní komunikaci po skončení zvláštního užívání do původního stavu",
                 "zaplatit poplatek za zvláštní užívání"],
    "uzavirky": ["povolit uzavírku na nezbytně nutnou dobu",
                 "stanovit objížďku po místní komunikaci vhodné kategorie",
                 "zveřejnit uzavírku nejméně 7 dnů předem",
                 "osadit přechodné dopravní značení"],
    "svisle": ["osadit svislé dopravní značky podle stanovení místní úpravy provozu",
               "odstranit dopravní značku, která pozbyla platnosti",
               "udržovat dopravní značky čisté a čitelné",
               "umístit dopravní značku tak, aby nebránila výhledu"],
    "vodorovne": ["obnovit vodorovné dopravní značení nejméně jednou za tři roky",
                  "provést vodorovné značení z materiálů s protiskluzovou úpravou",
                  "vyznačit parkovací stání pro vozidla osob se zdravotním postižením",
                  "odstranit neplatné vodorovné značení frézováním"],
    "signaly": ["zajistit nepřetržitý provoz světelného signalizačního zařízení",
                "nastavit signální plán podle intenzity provozu",
                "vybavit přechod zvukovou signalizací pro nevidomé",
                "odstranit poruchu signalizačního zařízení bez zbytečného odkladu"],
    "poplatky": ["zaplatit poplatek do 15 dnů ode dne vzniku poplatkové povinnosti",
                 "ohlásit správci poplatku vznik poplatkové povinnosti",
                 "snížit sazbu poplatku obecně závaznou vyhláškou",
                 "vést evidenci poplatníků"],
    "prestupky": ["projednat přestupek v prvním stupni",
                  "uložit pokutu příkazem na místě",
                  "oznámit přestupek příslušnému správnímu orgánu",
                  "zveřejnit přehled uložených pokut"],
    "zaverecne": ["vydat prováděcí právní předpis",
                  "dokončit řízení zahájená přede dnem nabytí účinnosti tohoto zákona",
                  "uvést pasport do souladu s tímto zákonem",
                  "předat údaje do digitální technické mapy"],
}

CONDITIONS = ["", ", nestanoví-li tento zákon jinak", ", a to bez zbytečného odkladu",
              " v rozsahu stanoveném prováděcím právním předpisem",
              ", pokud to vyžaduje bezpečnost provozu", " na vlastní náklad",
              ", nejde-li o havárii", " za podmínek stanovených obecně závaznou vyhláškou"]

TITLES = {
    "obecne": ["Předmět úpravy", "Vymezení pojmů", "Místní komunikace", "Součásti a příslušenství"],
    "kategorie": ["Kategorie místních komunikací", "Třídy místních komunikací",
                  "Zařazení a vyřazení", "Obytné a pěší zóny"],
    "sprava": ["Správa místních komunikací", "Prohlídky", "Evidence", "Technická infrastruktura",
               "Ochranná pásma"],
    "udrzba": ["Rozsah údržby", "Čištění", "Sjízdnost a schůdnost", "Plán zimní údržby"],
    "opravy": ["Opravy", "Rekonstrukce", "Záruka za jakost", "Převzetí stavby"],
    "uzivani": ["Obecné užívání", "Omezení obecného užívání", "Chodci", "Cyklisté"],
    "zvlastni": ["Zvláštní užívání", "Povolení", "Reklamní zařízení", "Předzahrádky"],
    "uzavirky": ["Uzavírka", "Objížďka", "Informování veřejnosti", "Přechodné značení"],
    "svisle": ["Svislé značky", "Umístění značek", "Značky v obytné zóně", "Údržba značek"],
    "vodorovne": ["Vodorovné značky", "Materiály", "Parkovací stání", "Obnova značení"],
    "signaly": ["Světelné signály", "Signální plán", "Přechody pro chodce", "Poruchy"],
    "poplatky": ["Poplatek za zvláštní užívání", "Sazby", "Splatnost", "Osvobození"],
    "prestupky": ["Přestupky fyzických osob", "Přestupky právnických osob", "Pokuty",
                  "Příslušnost"],
    "zaverecne": ["Společná ustanovení", "Přechodná ustanovení", "Zmocnění"],
}

# Pictures of the signs the head on vertical signs shows, and the appendix that lists them.
SIGNS = [("zakaz-vjezdu.jpg", "B 2", "Zákaz vjezdu všech vozidel"),
         ("stop.jpg", "P 6", "Stůj, dej přednost v jízdě!"),
         ("prechod.jpg", "IP 6", "Přechod pro chodce"),
         ("parkoviste.jpg", "IP 11a", "Parkoviště"),
         ("rychlost-30.jpg", "B 20a", "Nejvyšší dovolená rychlost"),
         ("obytna-zona.jpg", "IZ 5a", "Obytná zóna")]
SIGN_SECTIONS = {197 + 3 * i: sign for i, sign in enumerate(SIGNS)}

POINTS = ["v zastavěném území obce", "mimo zastavěné území obce", "v ochranném pásmu dráhy",
          "v památkové zóně", "v obytné nebo pěší zóně"]

LETTER_NAMES = "abcdefgh"


def topic_of(section):
    for _, _, _, heads in PARTS:
        for head in heads:
            if head[3] <= section <= head[4]:
                return head[5]
    raise ValueError(section)


def pick(items, *numbers):
    value = 0
    for n in numbers:
        value = value * 31 + n
    return items[value % len(items)]


def sentence(section, index, topic):
    subject = pick(SUBJECTS[topic], section, index)
    predicate = pick(PREDICATES, section, index, 1)
    obj = pick(OBJECTS[topic], section, index, 2)
    condition = pick(CONDITIONS, section, index, 3)
    return f"{subject} {predicate} {obj}{condition}."


def paragraph_count(section):
    return 1 + (section * 7) % 4


class Writer:
    def __init__(self):
        self.lines = []
        self.note = 0

    def add(self, *lines):
        self.lines.extend(lines)

    def blank(self):
        self.add("")

    def heading(self, section, topic):
        self.add(f"@§ {section}", f"{{zarovnání střed}}{{mezera před 120}}§ {section}")
        if section % 3 == 1 or section in (5, 13, 150, 261, 262, 320):
            self.add("{b}" + pick(TITLES[topic], section // 3) + "{/b}")

    def section(self, section):
        topic = topic_of(section)
        if section == 261:
            return self.fee_section()
        if section == 262:
            return self.fee_amount_section()
        if section == 320:
            return self.authorisation_section()
        self.heading(section, topic)
        count = paragraph_count(section)
        note = None
        if section % 23 == 0:
            self.note += 1
            note = self.note
        if section in SIGN_SECTIONS:
            picture, code, name = SIGN_SECTIONS[section]
            self.add(f"Dopravní značka {code} „{name}“ má tuto podobu:",
                     f"{{obrázek {picture} střed}}")
        if count == 1:
            self.add("{zarovnání blok}" + self.text(section, 1, topic, note))
        else:
            for index in range(1, count + 1):
                self.add(f"@odst. {index}")
                letters = section % 5 == 0 and index == 2
                text = self.text(section, index, topic, note if index == 1 else None)
                if letters:
                    text = text[:-1] + " zejména:"
                self.add("{zarovnání blok}" + f"({index}) " + text)
                if letters:
                    self.letters(section, topic)
        if note:
            self.blank()
            self.add(f"@poznámka {note}",
                     f"{{odsazení 284}}{{sup}}{note}){{/sup}} Například "
                     "{odkaz 40/1991 Sb. §5}§ 5 zákona č. 40/1991 Sb., o obcích a jejich "
                     "orgánech{/odkaz}.")
        self.blank()

    def text(self, section, index, topic, note):
        text = sentence(section, index, topic)
        if note:
            text += f"{{pozn {note}}}{{sup}}{note}){{/sup}}{{/pozn}}"
        if section % 6 == 0 and index == 1 and section > 1:
            other = section - 1
            text += f" Ustanovení {{odkaz §{other}}}§ {other}{{/odkaz}} tím není dotčeno."
        if section % 37 == 0 and index == 1:
            text += (" Poplatek za užívání veřejného prostranství upravuje "
                     "{odkaz 565/1990 Sb. §4}zákon o místních poplatcích{/odkaz}.")
        if section % 41 == 0 and index == 1:
            text += (" Působnost obce podle {odkaz 40/1991 Sb. §5}zákona o obcích{/odkaz} "
                     "zůstává nedotčena.")
        return text

    def letters(self, section, topic):
        count = 2 + section % 3
        with_points = section % 15 == 0
        for i in range(count):
            letter = LETTER_NAMES[i]
            obj = pick(OBJECTS[topic], section, i, 5)
            last = i == count - 1
            if i == 1 and with_points:
                self.add(f"@písm. {letter}", f"{{odsazení 284}}{letter}) {obj}, a to")
                for point in range(1, 4):
                    end = "." if last and point == 3 else ","
                    self.add(f"@bod {point}",
                             f"{{odsazení 567}}{point}. {pick(POINTS, section, point)}{end}")
            else:
                self.add(f"@písm. {letter}", f"{{odsazení 284}}{letter}) {obj}{'.' if last else ','}")

    def fee_section(self):
        self.heading(261, "poplatky")
        self.add("@odst. 1",
                 "{zarovnání blok}(1) Za zvláštní užívání místní komunikace se platí poplatek "
                 "podle sazeb uvedených v tabulce; poplatek podle "
                 "{odkaz 565/1990 Sb. §4}§ 4 zákona o místních poplatcích{/odkaz} se v takovém "
                 "případě neplatí.")
        self.add("{tabulka odsazení=142}", "{řádek}",
                 "{buňka 3000 okraje=2,2,1,2}", "{zarovnání střed}{b}Způsob užívání{/b}",
                 "{buňka 2400 okraje=2,1,1,2}", "{zarovnání střed}{b}Místo{/b}",
                 "{buňka 1800 okraje=2,1,2,2}", "{zarovnání střed}{b}Kč za m{sup}2{/sup} a den{/b}")
        rows = [("Prodejní stánek", [("centrum obce", "20"), ("ostatní území", "10")]),
                ("Předzahrádka", [("centrum obce", "15"), ("ostatní území", "5")]),
                ("Stavební zařízení", [("celé území obce", "8")])]
        for use, places in rows:
            for i, (place, rate) in enumerate(places):
                self.add("{řádek}")
                if i == 0:
                    span = f" rozpětí={len(places)} svisle=uprostřed" if len(places) > 1 else ""
                    self.add(f"{{buňka 3000{span}}}", "{zarovnání vlevo}" + use)
                else:
                    self.add("{buňka 3000 krytá}")
                self.add("{buňka 2400}", "{zarovnání vlevo}" + place,
                         "{buňka 1800}", "{zarovnání vpravo}" + rate)
        self.add("{/tabulka}")
        self.add("@odst. 2",
                 "{zarovnání blok}(2) Obec může obecně závaznou vyhláškou sazby snížit nebo "
                 "stanovit osvobození od poplatku.")
        self.blank()

    def fee_amount_section(self):
        self.heading(262, "poplatky")
        self.add("@odst. 1",
                 "{zarovnání blok}(1) Nejnižší poplatek za jedno povolení zvláštního užívání "
                 "činí 500 Kč.")
        self.add("@odst. 2",
                 "{zarovnání blok}(2) Poplatek je splatný přede dnem zahájení zvláštního "
                 "užívání.")
        self.blank()

    def authorisation_section(self):
        self.heading(320, "zaverecne")
        self.add("{zarovnání blok}Ministerstvo dopravy vydá vyhlášku k provedení § 13, § 150 "
                 "a § 196 až 245.")
        self.blank()


def original(w):
    w.add("@znění 2015-01-01", "")
    w.add("@nadpis", "{zarovnání střed}{b}ZÁKON{/b}", "ze dne 26. listopadu 2014",
          "{b}o místních komunikacích a dopravním značení{/b}", "")
    w.add("@text úvod", "{mezera před 120}Parlament se usnesl na tomto zákoně České "
          "republiky:", "")
    for number, label, title, heads in PARTS:
        w.add(f"@část {number} název=\"{label}\"",
              f"{{zarovnání střed}}{{mezera před 240}}{label}", f"{{b}}{title}{{/b}}", "")
        for head_number, head_label, head_title, first, last, topic, divisions in heads:
            if head_label:
                w.add(f"@hlava {head_number} název=\"{head_label}\"",
                      f"{{zarovnání střed}}{{mezera před 240}}{head_label}",
                      f"{{b}}{head_title}{{/b}}", "")
            starts = {start: (n, t) for n, t, start in divisions}
            for section in range(first, last + 1):
                if section in starts:
                    n, t = starts[section]
                    w.add(f"@díl {n}", f"{{zarovnání střed}}{{mezera před 120}}Díl {n}",
                          f"{{b}}{t}{{/b}}", "")
                w.section(section)
    w.add("@část 7 název=\"ČÁST SEDMÁ\"", "{zarovnání střed}{mezera před 240}ČÁST SEDMÁ",
          "{b}Změna zákona o místních poplatcích{/b}", "")
    w.add("@§ 321", "{zarovnání střed}{mezera před 120}§ 321",
          "{zarovnání blok}V {odkaz 565/1990 Sb. §4/1}§ 4 odst. 1{/odkaz} zákona České národní "
          "rady č. 565/1990 Sb., o místních poplatcích, se na konci doplňují slova „; za "
          "zvláštní užívání místní komunikace se poplatek podle tohoto zákona neplatí, platí-li "
          "se poplatek podle zákona o místních komunikacích a dopravním značení“.", "")
    w.add("@část 8 název=\"ČÁST OSMÁ\"", "{zarovnání střed}{mezera před 240}ČÁST OSMÁ",
          "{b}ÚČINNOST{/b}", "")
    w.add("@§ 322", "{zarovnání střed}{mezera před 120}§ 322",
          "Tento zákon nabývá účinnosti dnem 1. ledna 2015.", "")
    w.add("@příloha 1", "{zarovnání střed}{mezera před 240}Příloha č. 1",
          "{b}Vyobrazení vybraných dopravních značek{/b}", "")
    for i, (picture, code, name) in enumerate(SIGNS, start=1):
        w.add(f"@bod {i}", f"{{obrázek {picture} vlevo}}", f"{code} „{name}“", "")
    appendix_two(w, amended=False)


def appendix_two(w, amended):
    novel = (lambda text: "{novel}" + text + "{/novel}") if amended else (lambda text: text)
    if not amended:
        w.add("@příloha 2")
    w.add("{zarovnání střed}{mezera před 240}Příloha č. 2",
          "{b}Sazebník poplatků za uzavírky{/b}",
          "{tabulka}", "{řádek}",
          "{buňka 2600}", "{zarovnání střed}{b}Délka uzavírky{/b}",
          "{buňka 2600}", "{zarovnání střed}{b}Úplná uzavírka{/b}",
          "{buňka 2600}", "{zarovnání střed}{b}Částečná uzavírka{/b}",
          "{řádek}",
          "{buňka 2600}", "{zarovnání vlevo}do 7 dnů",
          "{buňka 2600}", "{zarovnání vpravo}" + novel("1 000 Kč" if amended else "800 Kč"),
          "{buňka 2600 rozpětí=2 svisle=uprostřed}", "{zarovnání vpravo}500 Kč",
          "{řádek}",
          "{buňka 2600}", "{zarovnání vlevo}do 30 dnů",
          "{buňka 2600}", "{zarovnání vpravo}" + novel("3 000 Kč" if amended else "2 500 Kč"),
          "{buňka 2600 krytá}",
          "{řádek}",
          "{buňka 2600}", "{zarovnání vlevo}nad 30 dnů",
          "{buňka 2600}", "{zarovnání vpravo}" + novel("6 000 Kč" if amended else "5 000 Kč"),
          "{buňka 2600}", "{zarovnání vpravo}2 000 Kč",
          "{/tabulka}", "")


def amendment(w):
    w.add("@novela 2019-07-01 94/2019 Sb.", "")
    w.add("@vložit za úvod", "@redakční r2019",
          "{i}Redakční poznámka: Zákon je uveden ve znění zákona č. 94/2019 Sb.; změněná "
          "místa jsou vyznačena.{/i}", "")
    last = paragraph_count(5)
    w.add(f"@vložit za §5/{last}", f"@odst. {last + 1}",
          "{zarovnání blok}" + f"({last + 1}) " + "{novel}Obec může na místní komunikaci "
          "vyhradit stání pro vozidla sdílené mobility.{/novel}", "")
    w.add("@vložit za §45", "@§ 45a novel",
          "{zarovnání střed}{mezera před 120}§ 45a", "{b}Elektronická evidence údržby{/b}",
          "{zarovnání blok}Správce místní komunikace vede evidenci prohlídek a údržby v "
          "elektronické podobě a předává ji do digitální technické mapy obce.", "")
    w.add("@nahradit §120", "@§ 120", "{zarovnání střed}{mezera před 120}§ 120",
          "{novel}Zrušen.{/novel}", "")
    w.add("@změnit §262/1",
          "{zarovnání blok}(1) Nejnižší poplatek za jedno povolení zvláštního užívání činí "
          "{novel}800 Kč{/novel}.", "")
    w.add("@změnit příloha2")
    appendix_two(w, amended=True)
    for section in (14, 77, 151, 199):
        assert paragraph_count(section) > 1
        w.add(f"@změnit §{section}/1",
              "{zarovnání blok}(1) " + sentence(section, 1, topic_of(section))[:-1] +
              "{novel}, a to i prostřednictvím elektronických služeb obce{/novel}.", "")


def main():
    w = Writer()
    w.add("# Velký předpis demonstrační sbírky. NEUPRAVUJTE RUČNĚ: soubor skládá skript",
          "# data/demo/tools/compose_large.py z frází, které obsahuje.",
          "@předpis 312/2014 Sb.", "@částka 127", "@vydáno 2014-12-19", "@strany 3402-3560",
          "@název Zákon o místních komunikacích a dopravním značení",
          "@plný název Zákon ze dne 26. listopadu 2014 o místních komunikacích a dopravním "
          "značení a o změně zákona České národní rady o místních poplatcích",
          "")
    original(w)
    amendment(w)
    TARGET.write_text("\n".join(w.lines).rstrip("\n") + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
