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
// copied whole: a file kept here that is written block by block (the
// workbook, EI.txt where it is not sent as written) would be copied some
// thirty times over. Here they grow by doubling, as they do below a
// megabyte; one that grows past a megabyte may grow to about the size of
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

// EI.txt goes to the page as it is written, each block taken from the
// program's memory straight to the page, which meanwhile holds it ready to
// hand over: the worker keeps none of it. That holds while the program
// writes it front to back and never reads it, as it does; should it do
// otherwise, the file is lost here (what the program reads of it is
// zeros) and the conversion is run again with the file kept.
function sendTextAsWritten(module) {
  const memfs = module.FS.filesystems && module.FS.filesystems.MEMFS;
  // A file's calls, as Emscripten took them from MEMFS's own when it made its first file.
  const calls = memfs && memfs.ops_table && memfs.ops_table.file && memfs.ops_table.file.stream;
  if (!calls || typeof calls.write !== "function" || typeof calls.read !== "function" ||
      typeof memfs.resizeFileStorage !== "function")
    return null;
  const {write, read} = calls, resize = memfs.resizeFileStorage;
  // The program writes the file under a hidden name («.EI.txt.Xy12ab») that replaces EI.txt when whole.
  const madeAs = (file) => file.startsWith(".EI.txt.") && !file.includes(".scratch");
  let node = null, sent = 0, lost = false;
  const lose = (of) => {  // the bytes sent are not here: the file reads as zeros from now on
    lost = true;
    if (!of.contents) of.contents = new Uint8Array(of.usedBytes);
  };
  calls.write = function (stream, buffer, offset, length, position, canOwn) {
    if (!node && length > 0 && madeAs(stream.node.name)) node = stream.node;
    if (stream.node !== node || lost) return write.call(this, stream, buffer, offset, length, position, canOwn);
    if (position !== sent) {
      lose(node);
      return write.call(this, stream, buffer, offset, length, position, canOwn);
    }
    const bytes = buffer.slice(offset, offset + length);
    postMessage({kind: "written", bytes: bytes}, [bytes.buffer]);
    sent += length;
    node.usedBytes = sent;
    node.timestamp = Date.now();
    return length;
  };
  calls.read = function (stream, ...rest) {
    if (stream.node === node && !lost && node.usedBytes > 0) lose(node);
    return read.call(this, stream, ...rest);
  };
  memfs.resizeFileStorage = function (of, size) {
    if (of === node && !lost && size !== of.usedBytes) lose(of);
    return resize.call(this, of, size);
  };
  return {
    // Whether what went over is `made`, the file as it ended.
    whole: (made) => !lost && made === node && made.usedBytes === sent,
    stop: () => {
      calls.write = write;
      calls.read = read;
      memfs.resizeFileStorage = resize;
    },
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
    const convert = (sending) => {
      const sender = sending ? sendTextAsWritten(module) : null;
      try {
        const answer = withString(module, message.folder, (folder) => call(module, "ruvuvov1_convert", [message.text ? 1 : 0, folder]));
        const split = answer.indexOf("\n");
        const made = answer.startsWith("done\n") ? module.FS.lookupPath(message.folder + "/" + name).node : null;
        return {kind: answer.slice(0, split), text: answer.slice(split + 1), made, sending: !!sender,
                sent: !!(sender && made && sender.whole(made))};
      } finally {
        if (sender) sender.stop();
      }
    };
    step = "converting";
    let done = convert(message.text);
    if (done.sending && done.made && !done.sent) {
      // What went over is not the file the program ended with: it is made again, kept here.
      postMessage({kind: "unsent"});
      module.FS.unlink(message.folder + "/" + name);
      done = convert(false);
    }
    const {kind, text, made, sent} = done;
    // The file's own bytes go over to the page, not copied, unless they went as written.
    step = "taking the output";
    const output = made && !sent ? new Uint8Array(made.contents.buffer, made.contents.byteOffset, made.usedBytes) : null;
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
