// The demo page: each image picked or dropped becomes a card like the zvui gallery's, analysed
// in the worker. ?samples=URL,URL... analyses those URLs at load (the screenshots use it).
import { createWorkerAnalyzer } from '../dist/zvuiutil.js';

const fields = [
  ['backgroundColor', 'bg', 'background'], ['textPrimaryColor', 'p', 'primary'],
  ['textSecondaryColor', 's', 'secondary'], ['textPrimaryAlternateColor', 'pa', 'primary alternate'],
  ['textSecondaryAlternateColor', 'sa', 'secondary alternate'],
  ['textPrimaryShadowColor', 'ps', 'primary shadow'], ['textSecondaryShadowColor', 'ss', 'secondary shadow'],
  ['textPrimaryAlternateShadowColor', 'pas', 'primary alternate shadow'],
  ['textSecondaryAlternateShadowColor', 'sas', 'secondary alternate shadow'],
];

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function ratio(record, key) {
  const value = record.contrastWithBackground[key];
  const text = `${value.toFixed(2)}:1`;
  const level = record.accessibilityLevels[key];
  if (!level) return [document.createTextNode(text)];
  return [document.createTextNode(`${text} `), element('span', `level${level === 'fail' ? ' fail' : ''}`, level)];
}

function card(record, imageURL, name) {
  const article = element('article', 'card');
  for (const [key, short] of fields) article.style.setProperty(`--${short}`, record.colors[key].hex);
  const hero = article.appendChild(element('div', 'hero'));
  const art = hero.appendChild(element('div', 'art'));
  const image = art.appendChild(element('img'));
  image.alt = name;
  image.src = imageURL;
  const panel = hero.appendChild(element('div', 'panel'));
  panel.appendChild(element('p', 'kicker', `${record.width} × ${record.height} · ${record.isBackgroundLight ? 'light' : 'dark'} background`));
  panel.appendChild(element('h2', 'title', name));
  panel.appendChild(element('p', 'subtitle', `${record.dominantColors.length} dominant colours`));
  const contrast = panel.appendChild(element('p', 'contrast', 'contrast: '));
  const primary = contrast.appendChild(element('span', 'pair', 'primary '));
  primary.append(...ratio(record, 'textPrimaryColor'));
  contrast.append(' · ');
  const secondary = contrast.appendChild(element('span', 'pair', 'secondary '));
  secondary.append(...ratio(record, 'textSecondaryColor'));
  const lines = panel.appendChild(element('ul', 'lines'));
  for (const [label, className, key] of [['Alternate primary line', 'a', 'textPrimaryAlternateColor'],
    ['Alternate secondary line', 'c', 'textSecondaryAlternateColor']]) {
    const line = lines.appendChild(element('li'));
    line.appendChild(element('span', className, label));
    line.appendChild(element('span', 'b')).append(...ratio(record, key));
  }
  const actions = panel.appendChild(element('div', 'actions'));
  actions.appendChild(element('span', 'button', 'Play'));
  actions.appendChild(element('span', 'button secondary', 'Details'));
  const palette = article.appendChild(element('div', 'palette'));
  palette.title = 'dominant colours';
  for (const colour of record.dominantColors) {
    const span = palette.appendChild(element('span'));
    span.style.flexGrow = String(colour.share);
    span.style.background = colour.hex;
    span.title = `${colour.hex} ${(colour.share * 100).toFixed(1)}%`;
  }
  const swatches = article.appendChild(element('div', 'swatches'));
  for (const [key, , label] of fields) {
    const swatch = swatches.appendChild(element('div', 'swatch'));
    swatch.appendChild(element('span', 'chip')).appendChild(element('i')).style.background = record.colors[key].hex;
    const text = swatch.appendChild(element('span', 'text'));
    text.appendChild(element('span', 'name', label));
    const value = text.appendChild(element('span', 'value', record.colors[key].hex));
    if (key !== 'backgroundColor') {
      value.append(' ');
      value.appendChild(element('span', 'ratio')).append(...ratio(record, key));
    }
  }
  return article;
}

function failedCard(error, name) {
  const article = element('article', 'card failed');
  const hero = article.appendChild(element('div', 'hero'));
  hero.appendChild(element('div', 'art', '?'));
  const panel = hero.appendChild(element('div', 'panel'));
  panel.appendChild(element('p', 'kicker', error.code ?? 'error'));
  panel.appendChild(element('h2', 'title', name));
  panel.appendChild(element('p', 'subtitle', error.reason ?? error.message));
  return article;
}

const status = document.getElementById('status');
const cards = document.getElementById('cards');
const analyzer = await createWorkerAnalyzer();
let shown = 0;
status.textContent = `zvuiutil ${analyzer.version} in WebAssembly · drop or pick images`;

async function show(blob, name) {
  const placeholder = cards.appendChild(element('article', 'card'));
  try {
    const record = await analyzer.analyze(blob, { name });
    placeholder.replaceWith(card(record, URL.createObjectURL(blob), name));
  } catch (error) {
    placeholder.replaceWith(failedCard(error, name));
  }
  shown++;
  status.textContent = `${shown} ${shown === 1 ? 'image' : 'images'} · zvuiutil ${analyzer.version} in WebAssembly`;
}

const drop = document.getElementById('drop');
document.getElementById('pick').addEventListener('change', (event) => {
  for (const file of event.target.files) show(file, file.name);
});
drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  for (const file of event.dataTransfer.files) show(file, file.name);
});

const samples = new URLSearchParams(location.search).get('samples');
if (samples) {
  await Promise.all(samples.split(',').map(async (url) =>
    show(await (await fetch(url)).blob(), url.split('/').pop())));
  document.body.dataset.ready = 'true';
}
