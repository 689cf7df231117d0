// The page's speed in headless Chromium: each folder's text and workbook
// exports, from the button to the end box (the files read, converted and
// handed over), best of a few; prints one line a run, for bench/page-bench.sh.
// Usage: node page_bench.mjs PAGE ROUNDS FOLDER...
import fs from "node:fs";
import path from "node:path";
import {convert, open} from "./browsers.mjs";

const [page, rounds, ...folders] = process.argv.slice(2);
const {driver, stop} = await open("chromium", path.resolve(page));
try {
  for (const folder of folders) {
    const files = fs.readdirSync(folder).filter((name) => !name.startsWith("EI.")).sort().map((name) => path.join(folder, name));
    for (const [button, output] of [["exportTxt", "EI.txt"], ["exportXls", "EI.xlsx"]]) {
      let best = Infinity, result = null;
      for (let round = 0; round < Number(rounds); ++round) {
        result = await convert(driver, files, button, "size");
        best = Math.min(best, result.seconds);
      }
      const ok = result.output ? `${result.output} bytes` : "no file: " + result.text.split("\n")[0];
      console.log(`${path.basename(folder)} ${output} ${best.toFixed(3)} ${ok}`);
    }
  }
} finally {
  await stop();
}
