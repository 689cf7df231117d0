// The page's worker: conversions one at a time, on the program compiled to
// WebAssembly, whose glue the page puts before this script. The page first
// sends the program, ICU's data and the browser's language, which the worker
// starts while the user chooses files; then a job: the user's files, taken
// into the folder the program converts, which also takes the output. The
// answer is the end box's kind and text, the file made, and whether the
// worker may take the next job (its folder cleared, its program warm).
"use strict";

// The program, made from the glue that the page puts before this script.
function start(message) {
  return createRuvuvov1({
    // The page compiled the program once, for every worker it starts.
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(message.program, imports).then((instance) => receive(instance, message.program));
      return {};
    },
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

// Emscripten's in-memory files grow by an eighth past a megabyte, each time
// copied whole: EI.txt, written block by block, would be copied some thirty
// times over. Here they grow by doubling, as they do below a megabyte.
// A file that grows past a megabyte (EI.txt) may grow to about the size of
// the files given: it starts at `expected`.
function growFilesByDoubling(module, expected) {
  const memfs = module.FS.filesystems && module.FS.filesystems.MEMFS;
  if (!memfs || typeof memfs.expandFileStorage !== "function") return;
  memfs.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (had >= wanted) return;
    const contents = new Uint8Array(Math.max(wanted, had * 2, 256, wanted > (1 << 20) ? expected : 0));
    if (node.usedBytes > 0) contents.set(node.contents.subarray(0, node.usedBytes), 0);
    node.contents = contents;
  };
}

// The file made goes to the page as it is written, so that the page, idle
// meanwhile, holds it ready to hand over when the conversion ends. Only
// while it is written front to back: `whole()` says whether what went over
// is the file as it ended, else the page is given the file itself.
function sendOutputAsWritten(module, name) {
  const memfs = module.FS.filesystems && module.FS.filesystems.MEMFS;
  // A file's calls, as Emscripten took them from MEMFS's own when it made its first file.
  const calls = memfs && memfs.ops_table && memfs.ops_table.file && memfs.ops_table.file.stream;
  if (!calls || typeof calls.write !== "function") return {whole: () => false, stop: () => {}};
  const write = calls.write;
  // The program writes the file under a hidden name («.EI.txt.Xy12ab») that replaces EI.txt when whole.
  const madeAs = (file) => file === name || (file.startsWith("." + name + ".") && !file.includes(".scratch"));
  let node = null, sent = 0, inOrder = true;
  calls.write = function (stream, buffer, offset, length, position, canOwn) {
    const written = write.call(this, stream, buffer, offset, length, position, canOwn);
    if (inOrder && written > 0 && madeAs(stream.node.name)) {
      if (!node) node = stream.node;
      if (stream.node !== node || position !== sent) {
        inOrder = false;
      } else {
        const bytes = buffer.slice(offset, offset + written);
        postMessage({kind: "written", bytes: bytes}, [bytes.buffer]);
        sent += written;
      }
    }
    return written;
  };
  return {
    whole: (made) => inOrder && made === node && made.usedBytes === sent,
    stop: () => { calls.write = write; },
  };
}

// The folder given, and all the conversion left in it, gone: the worker is
// then as it was for the next conversion, its program warmed up.
function removeFolder(module, folder) {
  const FS = module.FS;
  for (const name of FS.readdir(folder)) {
    if (name === "." || name === "..") continue;
    const path = folder + "/" + name;
    if (FS.isDir(FS.lstat(path).mode)) removeFolder(module, path);
    else FS.unlink(path);
  }
  FS.rmdir(folder);
}

// A worker whose program holds no more memory than this takes the next
// conversion; a larger one is ended, so that its memory goes back.
const kReusableBytes = 512 * 1024 * 1024;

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
let started = null;
self.onmessage = async (event) => {
  const message = event.data;
  if (message.kind === "start") {
    started = start(message);
    started.catch(() => {});  // told with the job
    return;
  }
  try {
    const module = await started;
    if (message.kind === "help") {
      postMessage({kind: "help", help: call(module, "ruvuvov1_help", []), start: call(module, "ruvuvov1_start_text", []),
                   reusable: true});
      return;
    }
    if (message.kind === "cancelled") {
      const text = withString(module, message.folder, (folder) => call(module, "ruvuvov1_cancelled_text", [message.text ? 1 : 0, folder]));
      postMessage({kind: "cancelled", text: text, reusable: true});
      return;
    }
    step = "giving the files";
    growFilesByDoubling(module, message.files.reduce((bytes, file) => bytes + file.bytes.byteLength, 0));
    giveFiles(module, message.files, message.folder);
    const name = message.text ? "EI.txt" : "EI.xlsx";
    const madeFile = sendOutputAsWritten(module, name);
    step = "converting";
    let answer;
    try {
      answer = withString(module, message.folder, (folder) => call(module, "ruvuvov1_convert", [message.text ? 1 : 0, folder]));
    } finally {
      madeFile.stop();
    }
    const split = answer.indexOf("\n");
    const kind = answer.slice(0, split), text = answer.slice(split + 1);
    // The file's own bytes go over to the page, not copied, unless they went as written.
    let output = null, sent = false;
    step = "taking the output";
    if (kind === "done") {
      const node = module.FS.lookupPath(message.folder + "/" + name).node;
      sent = madeFile.whole(node);
      if (!sent) output = new Uint8Array(node.contents.buffer, node.contents.byteOffset, node.usedBytes);
    }
    let reusable = false;
    try {
      removeFolder(module, message.folder);
      reusable = module.HEAPU8.length <= kReusableBytes;
    } catch (error) {
      // Not cleared: the file made still goes over, and the page ends this worker.
    }
    postMessage({kind: kind, text: text, name: name, output: output, sent: sent, reusable: reusable}, output ? [output.buffer] : []);
  } catch (error) {
    const detail = error && error.errno !== undefined ? " (errno " + error.errno + ")" : "";
    postMessage({kind: "broken", text: step + ": " + String(error && error.message ? error.message : error) + detail +
                 (error && error.stack ? "\n" + error.stack : "")});
  }
};
