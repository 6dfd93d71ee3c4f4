#!/usr/bin/env node
// Writes the page's typed command bindings (src/bridge/bindings.gen.ts) and its table of what each
// command makes stale in the query cache (src/bridge/commandWrites.gen.ts, beside the bindings)
// from the native command and record catalogue, so the native records and the page cannot drift
// apart.
//
//   node scripts/gen-bindings.mjs CATALOG.json [--check] [--out FILE]
//
// --out names the bindings file; the table is written beside it. --check writes nothing: it exits
// 1 and names the file when a file on disk differs from what would be written. A catalogue that
// cannot be turned into bindings (an undeclared type name, a malformed type expression, a
// duplicate name, a writer without its families) exits 2 with the reason.
//
// Catalogue: {"commands": [{name, docs, args: [{key, type}], result, writes, stale}],
//             "shellCalls": [{name, docs, args: type | null, answer}],
//             "types": [{name, docs, kind: "record", generics, fields} |
//                       {name, docs, kind: "enum", repr: "external" | "internal", tag, variants}],
//             "textLimits": {name: characters}}
// Fields: {key, type, optional, docs}; variants: {name, docs, fields?}. `stale`, on a writer only:
// the key families of the page's query cache that its successful call makes stale.
// Type expressions: i64, i32, bool, String, null, unknown, a type name, Name<A, B>, [A, B]
// (tuple), and the suffixes ? (nullable), [] (list) and [n] (list of exactly n); a shell call's
// answer may also be a union, A | B.

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const defaultOut = resolve(here, '../src/bridge/bindings.gen.ts');

export class CatalogError extends Error {}

const PRIMITIVES = { i64: 'number', i32: 'number', bool: 'boolean', String: 'string', null: 'null', unknown: 'unknown' };

// Words that cannot name a function or a parameter in a module.
const RESERVED = new Set(
  (
    'break case catch class const continue debugger default delete do else enum export extends false finally for ' +
    'function if import in instanceof new null return super switch this throw true try typeof var void while with ' +
    'yield let static implements interface package private protected public await arguments eval'
  ).split(' '),
);

// ---- type expressions -------------------------------------------------------------------------

function tokenize(text) {
  const tokens = [];
  const re = /\s*(?:([A-Za-z_][A-Za-z0-9_]*)|(\d+)|([<>,?[\]|]))/y;
  let at = 0;
  while (at < text.length) {
    if (/^\s*$/.test(text.slice(at))) break;
    re.lastIndex = at;
    const m = re.exec(text);
    if (!m) throw new CatalogError(`type "${text}": unexpected "${text.slice(at).trim()}"`);
    tokens.push(m[1] ? { name: m[1] } : m[2] ? { int: Number(m[2]) } : { punct: m[3] });
    at = re.lastIndex;
  }
  return tokens;
}

/**
 * Parses a type expression into {kind: name|apply|tuple|nullable|list|fixed|union, ...}; a union
 * only where `union` allows one.
 */
export function parseType(text, { union = false } = {}) {
  const tokens = tokenize(text);
  let i = 0;
  const peek = () => tokens[i];
  const isPunct = (p) => tokens[i]?.punct === p;
  const expect = (p) => {
    if (!isPunct(p)) throw new CatalogError(`type "${text}": expected "${p}"`);
    i++;
  };
  const list = (close) => {
    const items = [type()];
    while (isPunct(',')) {
      i++;
      items.push(type());
    }
    expect(close);
    return items;
  };
  function primary() {
    const t = peek();
    if (!t) throw new CatalogError(`type "${text}": ends too early`);
    if (t.punct === '[') {
      i++;
      return { kind: 'tuple', items: list(']') };
    }
    if (!t.name) throw new CatalogError(`type "${text}": expected a type name`);
    i++;
    if (isPunct('<')) {
      i++;
      return { kind: 'apply', name: t.name, args: list('>') };
    }
    return { kind: 'name', name: t.name };
  }
  function type() {
    let node = primary();
    for (;;) {
      if (isPunct('?')) {
        i++;
        node = { kind: 'nullable', of: node };
      } else if (isPunct('[') && tokens[i + 1]?.punct === ']') {
        i += 2;
        node = { kind: 'list', of: node };
      } else if (isPunct('[') && tokens[i + 1]?.int !== undefined && tokens[i + 2]?.punct === ']') {
        node = { kind: 'fixed', of: node, n: tokens[i + 1].int };
        i += 3;
      } else {
        return node;
      }
    }
  }
  let node = type();
  if (isPunct('|')) {
    if (!union) throw new CatalogError(`type "${text}": a union is for a shell call's answer alone`);
    node = { kind: 'union', items: [node] };
    while (isPunct('|')) {
      i++;
      node.items.push(type());
    }
  }
  if (i !== tokens.length) throw new CatalogError(`type "${text}": unexpected "${JSON.stringify(tokens[i])}"`);
  return node;
}

/** TypeScript text of a parsed type; `scope` answers whether a name is a declared type or generic. */
function tsType(node, scope, where) {
  const atom = (n) => {
    const s = tsType(n, scope, where);
    return n.kind === 'nullable' ? `(${s})` : s;
  };
  switch (node.kind) {
    case 'name': {
      if (Object.hasOwn(PRIMITIVES, node.name)) return PRIMITIVES[node.name];
      const arity = scope(node.name);
      if (arity === undefined) throw new CatalogError(`${where}: undeclared type "${node.name}"`);
      if (arity !== 0) throw new CatalogError(`${where}: "${node.name}" takes ${arity} type argument(s)`);
      return node.name;
    }
    case 'apply': {
      const arity = scope(node.name);
      if (arity === undefined) throw new CatalogError(`${where}: undeclared type "${node.name}"`);
      if (arity !== node.args.length) throw new CatalogError(`${where}: "${node.name}" takes ${arity} type argument(s)`);
      return `${node.name}<${node.args.map((a) => tsType(a, scope, where)).join(', ')}>`;
    }
    case 'tuple':
      return `[${node.items.map((a) => tsType(a, scope, where)).join(', ')}]`;
    case 'nullable':
      return `${tsType(node.of, scope, where)} | null`;
    case 'list':
      return `${atom(node.of)}[]`;
    case 'fixed':
      return `[${Array.from({ length: node.n }, () => tsType(node.of, scope, where)).join(', ')}]`;
    case 'union':
      return node.items.map((n) => tsType(n, scope, where)).join(' | ');
    default:
      throw new CatalogError(`${where}: unknown type node`);
  }
}

// ---- names and text ---------------------------------------------------------------------------

/** "get_invoice" -> "getInvoice". */
export function bindingName(command) {
  return command.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
}

const isIdentifier = (s) => /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(s);
const quote = (s) => `'${s.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
const propertyName = (s) => (isIdentifier(s) ? s : quote(s));

function docComment(docs, indent) {
  if (!docs) return [];
  const lines = String(docs).replace(/\*\//g, '*\\/').split('\n');
  if (lines.length === 1) return [`${indent}/** ${lines[0]} */`];
  return [`${indent}/**`, ...lines.map((l) => `${indent} * ${l}`.trimEnd()), `${indent} */`];
}

// ---- generation -------------------------------------------------------------------------------

/** The lines of the `textLimits` table: each field's longest text, as the native checks allow it. */
function textLimitLines(limits = {}) {
  if (limits === null || typeof limits !== 'object' || Array.isArray(limits)) {
    throw new CatalogError('textLimits: expected an object of name -> characters');
  }
  const doc = '/** The longest text each typed field may hold, in characters after trimming; longer texts are refused. */';
  const entries = Object.entries(limits);
  if (!entries.length) return [doc, 'export const textLimits = {} as const;'];
  const out = [doc, 'export const textLimits = {'];
  for (const [name, chars] of entries) {
    if (!isIdentifier(name)) throw new CatalogError(`textLimits: "${name}" cannot name a property`);
    if (!Number.isSafeInteger(chars) || chars <= 0) {
      throw new CatalogError(`textLimits.${name}: ${JSON.stringify(chars)} is not a length`);
    }
    out.push(`  ${name}: ${chars},`);
  }
  out.push('} as const;');
  return out;
}

function fieldLines(fields, scope, where, indent) {
  const out = [];
  for (const f of fields ?? []) {
    out.push(...docComment(f.docs, indent));
    out.push(`${indent}${propertyName(f.key)}${f.optional ? '?' : ''}: ${tsType(parseType(f.type), scope, `${where}.${f.key}`)};`);
  }
  return out;
}

function variantType(type, variant, scope) {
  const where = `${type.name}::${variant.name}`;
  if (type.repr === 'internal') {
    if (!type.tag) throw new CatalogError(`${type.name}: an internal enum needs a tag`);
    const members = [`${propertyName(type.tag)}: ${quote(variant.name)}`];
    for (const f of variant.fields ?? []) {
      members.push(`${propertyName(f.key)}${f.optional ? '?' : ''}: ${tsType(parseType(f.type), scope, `${where}.${f.key}`)}`);
    }
    return `{ ${members.join('; ')} }`;
  }
  if (type.repr === 'external') {
    if (!variant.fields) return quote(variant.name);
    const members = variant.fields.map(
      (f) => `${propertyName(f.key)}${f.optional ? '?' : ''}: ${tsType(parseType(f.type), scope, `${where}.${f.key}`)}`,
    );
    return `{ ${propertyName(variant.name)}: { ${members.join('; ')} } }`;
  }
  throw new CatalogError(`${type.name}: unknown enum representation "${type.repr}"`);
}

/**
 * The lines of the shell's own calls: their names by binding name and each one's argument object
 * and answer. `taken` holds the commands' binding names, which a shell call's may not repeat.
 */
function shellCallLines(calls = [], scope, taken) {
  const names = [];
  const signatures = [];
  for (const c of calls) {
    const name = bindingName(c.name.replace(/^shell_/, ''));
    if (!c.name.startsWith('shell_')) throw new CatalogError(`shell call "${c.name}": the name must begin with "shell_"`);
    if (taken.has(name) || names.some((n) => n.name === name)) throw new CatalogError(`shell call "${c.name}" gives the name "${name}" twice`);
    names.push({ name, docs: c.docs, call: c.name });
    const args = c.args === null ? 'Record<string, never>' : tsType(parseType(c.args), scope, `${c.name} args`);
    signatures.push(
      `  ${propertyName(c.name)}: { args: ${args}; answer: ${tsType(parseType(c.answer, { union: true }), scope, `${c.name} answer`)} };`,
    );
  }
  const out = ['', "/** The shell's own calls, by binding name: not commands, a refusal arrives as the shell's own value. */"];
  out.push(names.length ? 'export const shellCalls = {' : 'export const shellCalls = {} as const;');
  if (names.length) {
    for (const n of names) out.push(...docComment(n.docs, '  '), `  ${n.name}: ${quote(n.call)},`);
    out.push('} as const;');
  }
  out.push('', "/** Each shell call's argument object and its answer. */");
  out.push(signatures.length ? 'export interface ShellCallSignatures {' : 'export interface ShellCallSignatures {}');
  if (signatures.length) out.push(...signatures, '}');
  return out;
}

/** The text of bindings.gen.ts for a parsed catalogue. */
export function generate(catalog) {
  const types = catalog.types ?? [];
  const commands = catalog.commands ?? [];
  const declared = new Map();
  for (const t of types) {
    if (declared.has(t.name)) throw new CatalogError(`type "${t.name}" is declared twice`);
    if (Object.hasOwn(PRIMITIVES, t.name)) throw new CatalogError(`type "${t.name}" hides a primitive`);
    declared.set(t.name, (t.generics ?? []).length);
  }
  const scopeWith = (generics) => (name) => (generics.includes(name) ? 0 : declared.get(name));

  const out = [
    '// Generated by scripts/gen-bindings.mjs from the native command and record catalogue; do not edit.',
    '// Regenerate after a change of the native commands or records.',
    '',
    "import { callCommand, type CommandResult } from './result';",
  ];

  for (const t of types) {
    const generics = t.generics ?? [];
    const scope = scopeWith(generics);
    const params = generics.length ? `<${generics.join(', ')}>` : '';
    out.push('', ...docComment(t.docs, ''));
    if (t.kind === 'record') {
      const body = fieldLines(t.fields, scope, t.name, '  ');
      out.push(body.length ? `export interface ${t.name}${params} {` : `export interface ${t.name}${params} {}`);
      if (body.length) out.push(...body, '}');
    } else if (t.kind === 'enum') {
      const variants = t.variants ?? [];
      if (!variants.length) throw new CatalogError(`${t.name}: an enum needs at least one variant`);
      out.push(`export type ${t.name}${params} =`);
      variants.forEach((v, i) => {
        const doc = v.docs ? ` // ${String(v.docs).split('\n')[0]}` : '';
        out.push(`  | ${variantType(t, v, scope)}${i === variants.length - 1 ? ';' : ''}${doc}`);
      });
    } else {
      throw new CatalogError(`${t.name}: unknown kind "${t.kind}"`);
    }
  }

  const names = new Set();
  const scope = scopeWith([]);
  const signatures = [];
  for (const c of commands) {
    const name = bindingName(c.name);
    if (names.has(name)) throw new CatalogError(`command "${c.name}" gives the binding name "${name}" twice`);
    if (RESERVED.has(name) || !isIdentifier(name)) throw new CatalogError(`command "${c.name}": "${name}" cannot name a function`);
    names.add(name);
    if (typeof c.writes !== 'boolean') throw new CatalogError(`command "${c.name}": "writes" must be true or false`);
    const params = (c.args ?? []).map((a) => {
      const param = RESERVED.has(a.key) || !isIdentifier(a.key) ? `${a.key.replace(/[^A-Za-z0-9_$]/g, '_')}_` : a.key;
      return { key: a.key, param, type: tsType(parseType(a.type), scope, `${c.name}(${a.key})`) };
    });
    const result = tsType(parseType(c.result), scope, `${c.name} result`);
    const signature = params.map((p) => `${p.param}: ${p.type}`).join(', ');
    const argsObject = params.length
      ? `, { ${params.map((p) => (p.param === p.key ? p.key : `${propertyName(p.key)}: ${p.param}`)).join(', ')} }`
      : '';
    out.push('', ...docComment(c.docs, ''));
    out.push(`export function ${name}(${signature}): Promise<CommandResult<${result}>> {`);
    out.push(`  return callCommand(${quote(c.name)}${argsObject});`);
    out.push('}');
    const argsType = params.length ? `{ ${params.map((p) => `${propertyName(p.key)}: ${p.type}`).join('; ')} }` : 'Record<string, never>';
    signatures.push(`  ${propertyName(c.name)}: { args: ${argsType}; answer: ${result} };`);
  }

  out.push('', '/** One binding per command, in catalogue order. */', 'export const commands = {');
  for (const n of names) out.push(`  ${n},`);
  out.push('};', '', "/** Every command's catalogue name, in catalogue order. */", 'export const commandNames = [');
  for (const c of commands) out.push(`  ${quote(c.name)},`);
  out.push('] as const;', '', 'export type CommandName = (typeof commandNames)[number];');
  out.push('', '/** The commands that change stored data, in catalogue order; every other command only reads. */');
  out.push('export const writingCommands = [');
  for (const c of commands) if (c.writes) out.push(`  ${quote(c.name)},`);
  out.push('] as const satisfies readonly CommandName[];');
  out.push('', "/** Each command's argument object, as its binding sends it, and its answer. */");
  out.push(signatures.length ? 'export interface CommandSignatures {' : 'export interface CommandSignatures {}');
  if (signatures.length) out.push(...signatures, '}');
  out.push(...shellCallLines(catalog.shellCalls, scope, names));
  out.push('', ...textLimitLines(catalog.textLimits), '');
  return out.join('\n');
}

// ---- what each command makes stale ----------------------------------------------------------

const WRITES_HEADER = [
  '// Generated by scripts/gen-bindings.mjs from the native command catalogue; do not edit. Each',
  "// command's entry is declared in its binding, in its family's source under src/commands/: the key",
  "// families (first elements of `queryKeys`) that a successful call makes stale, or 'reads' for a",
  '// command that changes no stored data. A writer with an empty list changes only what its own flow',
  '// reloads at a step of its choosing (the status record around sign-in, set-up and sign-out; the',
  '// whole page after a restore).',
  '',
  "import type { CommandName } from './bindings.gen';",
  "import type { QueryKeyName } from './queryKeys';",
  '',
  "export type CommandWrites = readonly QueryKeyName[] | 'reads';",
  '',
  'export const commandWrites = {',
];

// One entry as the page's formatter lays it out (150 columns): on one line while it fits, else one
// family a line.
function writesEntry(name, families) {
  const oneLine = `  ${name}: [${families.map(quote).join(', ')}],`;
  if (oneLine.length <= 150) return [oneLine];
  return [`  ${name}: [`, ...families.map((f) => `    ${quote(f)},`), '  ],'];
}

function staleFamilies(c) {
  if (!c.writes) {
    if (c.stale !== undefined) throw new CatalogError(`command "${c.name}" reads but lists stale families`);
    return null;
  }
  if (!Array.isArray(c.stale)) throw new CatalogError(`command "${c.name}" writes but lists no "stale" families`);
  const seen = new Set();
  for (const family of c.stale) {
    if (typeof family !== 'string' || !isIdentifier(family)) {
      throw new CatalogError(`command "${c.name}": stale family ${JSON.stringify(family)} is not a key family name`);
    }
    if (seen.has(family)) throw new CatalogError(`command "${c.name}" lists the stale family "${family}" twice`);
    seen.add(family);
  }
  return c.stale;
}

/** The text of commandWrites.gen.ts for a parsed catalogue. */
export function generateWrites(catalog) {
  const out = [...WRITES_HEADER];
  for (const c of catalog.commands ?? []) {
    const families = staleFamilies(c);
    const name = propertyName(c.name);
    out.push(...(families === null ? [`  ${name}: 'reads',`] : writesEntry(name, families)));
  }
  out.push('} as const satisfies Record<CommandName, CommandWrites>;', '');
  return out.join('\n');
}

// ---- command line -----------------------------------------------------------------------------

function main(argv) {
  const args = argv.slice(2);
  const check = args.includes('--check');
  const outAt = args.indexOf('--out');
  const out = outAt >= 0 ? resolve(args[outAt + 1] ?? '') : defaultOut;
  const input = args.find((a, i) => !a.startsWith('--') && (outAt < 0 || i !== outAt + 1));
  if (!input || (outAt >= 0 && !args[outAt + 1])) {
    process.stderr.write('usage: gen-bindings.mjs CATALOG.json [--check] [--out FILE]\n');
    return 2;
  }
  let files;
  try {
    const catalog = JSON.parse(readFileSync(input, 'utf8'));
    files = [
      { path: out, text: generate(catalog) },
      { path: join(dirname(out), 'commandWrites.gen.ts'), text: generateWrites(catalog) },
    ];
  } catch (e) {
    process.stderr.write(`gen-bindings: ${e instanceof CatalogError || e instanceof SyntaxError ? e.message : e}\n`);
    return 2;
  }
  const shown = (path) => relative(process.cwd(), path) || path;
  if (check) {
    const stale = files.filter((f) => readIfThere(f.path) !== f.text);
    for (const f of stale) {
      process.stderr.write(`stale: ${shown(f.path)} differs from the catalogue ${input}; run: scripts/gen-bindings\n`);
    }
    return stale.length ? 1 : 0;
  }
  for (const f of files) {
    writeFileSync(f.path, f.text);
    process.stdout.write(`wrote ${shown(f.path)}\n`);
  }
  return 0;
}

function readIfThere(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv);
}
