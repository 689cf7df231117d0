// The page's worker: one conversion, on the program compiled to WebAssembly,
// whose glue the page puts before this script. The page sends the program,
// ICU's data, the browser's language and the user's files; the files are read where they are (Emscripten's WORKERFS),
// through links from the folder the program converts, which also takes the
// output; the answer is the end box's kind and text, and the file made.
"use strict";

// The program, made from the glue that the page puts before this script.
function start(message) {
  return createRuvuvov1({
    wasmBinary: message.program,
    print: () => {},
    printErr: () => {},
    preRun: [(module) => {
      module.ENV.LANG = message.language;
      module.ENV.ICU_DATA = "/icu";
      module.FS.mkdir("/icu");
      module.FS.writeFile("/icu/icudt72l.dat", new Uint8Array(message.data));
    }],
  });
}

// The files as a folder, their bytes taken over as they came (WebKit's
// workers cannot read a page's File where it is).
function giveFiles(module, files, folder) {
  module.FS.mkdir(folder);
  for (const file of files) module.FS.writeFile(folder + "/" + file.name, new Uint8Array(file.bytes), {canOwn: true});
}

function call(module, name, args) {
  const pointer = module["_" + name](...args);
  const text = module.UTF8ToString(pointer);
  module._free(pointer);
  return text;
}

function withString(module, text, use) {
  const bytes = new TextEncoder().encode(text + "\0");
  const pointer = module._malloc(bytes.length);
  module.HEAPU8.set(bytes, pointer);
  try {
    return use(pointer);
  } finally {
    module._free(pointer);
  }
}

let step = "starting";
self.onmessage = async (event) => {
  const message = event.data;
  try {
    const module = await start(message);
    if (message.kind === "help") {
      postMessage({kind: "help", help: call(module, "ruvuvov1_help", []), start: call(module, "ruvuvov1_start_text", [])});
      return;
    }
    if (message.kind === "cancelled") {
      const text = withString(module, message.folder, (folder) => call(module, "ruvuvov1_cancelled_text", [message.text ? 1 : 0, folder]));
      postMessage({kind: "cancelled", text: text});
      return;
    }
    step = "giving the files";
    giveFiles(module, message.files, message.folder);
    step = "converting";
    const answer = withString(module, message.folder, (folder) => call(module, "ruvuvov1_convert", [message.text ? 1 : 0, folder]));
    const split = answer.indexOf("\n");
    const kind = answer.slice(0, split), text = answer.slice(split + 1);
    const name = message.text ? "EI.txt" : "EI.xlsx";
    let output = null;
    step = "taking the output";
    if (kind === "done") output = module.FS.readFile(message.folder + "/" + name);
    postMessage({kind: kind, text: text, name: name, output: output}, output ? [output.buffer] : []);
  } catch (error) {
    const detail = error && error.errno !== undefined ? " (errno " + error.errno + ")" : "";
    postMessage({kind: "broken", text: step + ": " + String(error && error.message ? error.message : error) + detail +
                 (error && error.stack ? "\n" + error.stack : "")});
  }
};
