// Prints what jcampconverter reads from a JCAMP-DX file, as JSON: one entry
// per spectrum of the file (a LINK file's blocks flattened), its title, X
// and Y, for tst_jcampconverter to compare with what ZINTRA wrote.
//   node read.mjs FILE
import { readFileSync } from 'node:fs';

import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'latin1');
const result = convert(text, { keepRecordsRegExp: /^$/ });
const spectra = [];
for (const entry of result.flatten) {
  for (const spectrum of entry.spectra) {
    spectra.push({
      title: entry.info?.TITLE ?? entry.title,
      xUnits: spectrum.xUnits,
      yUnits: spectrum.yUnits,
      x: Array.from(spectrum.data.x),
      y: Array.from(spectrum.data.y),
    });
  }
}
process.stdout.write(JSON.stringify(spectra));
