// The scene of dont-crash drawn with three.js, as a web developer would write it: three's own OBJ
// and MD2 loaders, the skins as PNG, unlit textured materials, and the engine's camera and frame:
// the scene into an 800x600 render target, then that target onto the canvas through a screen quad.
// Only the web benchmark (bench/web/compare.py) opens this page; the program never uses three.js.
//
// Everything that decides the picture follows the engine, so that both pages draw the same one
// (the benchmark compares them): the player stands on node 2 and plays "stand" one frame per
// 0.04 s without blending, the two monsters show the first frame of their alphabetically first
// animation, and the camera looks at the player from 25 up and 15 back.
import * as THREE from 'three';
import { MD2Loader } from 'three/addons/loaders/MD2Loader.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';

const Width = 800;
const Height = 600;
const FrameInterval = 0.04; // seconds per animation frame
const PlayerStart = new THREE.Vector3(0, 0, -4);
const CameraOffset = new THREE.Vector3(0, 25, 15);

// Colours and textures are used as stored, as the engine does: no sRGB conversion anywhere.
THREE.ColorManagement.enabled = false;

const canvas = document.getElementById('canvas');
// The canvas the engine's page gets: opaque, no antialiasing, with depth and stencil.
const renderer = new THREE.WebGLRenderer({
  canvas, alpha: false, antialias: false, depth: true, stencil: true,
});
renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
renderer.setPixelRatio(1);
renderer.setSize(Width, Height, false);
renderer.setClearColor(new THREE.Color(0.4, 0.0, 0.7), 1);

const target = new THREE.WebGLRenderTarget(Width, Height, {
  minFilter: THREE.LinearFilter,
  magFilter: THREE.LinearFilter,
  generateMipmaps: false,
  depthBuffer: true,
  stencilBuffer: true,
});

// glm::perspective(45, ...) reads 45 as radians: the vertical field of view whose half has the
// tangent tan(22.5), about 58.3 degrees.
const fov = THREE.MathUtils.radToDeg(2 * Math.atan(Math.tan(45 / 2)));
const camera = new THREE.PerspectiveCamera(fov, Width / Height, 0.1, 1000);
camera.position.copy(PlayerStart).add(CameraOffset);
camera.up.set(0, 1, 0);
camera.lookAt(PlayerStart);

const screenScene = new THREE.Scene();
const screenCamera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0, 1);
screenScene.add(new THREE.Mesh(new THREE.PlaneGeometry(2, 2),
  new THREE.MeshBasicMaterial({ map: target.texture, depthTest: false, depthWrite: false })));

const scene = new THREE.Scene();
const manager = new THREE.LoadingManager();
const textures = new THREE.TextureLoader(manager);

function texture(path, flipY) {
  const loaded = textures.load(path);
  loaded.wrapS = THREE.RepeatWrapping;
  loaded.wrapT = THREE.RepeatWrapping;
  loaded.flipY = flipY;
  return loaded;
}

new OBJLoader(manager).load('content/models/level/0.obj', (level) => {
  // The engine uploads a PNG bottom row first, as three does with flipY.
  const material = new THREE.MeshBasicMaterial({ map: texture('content/models/level/0.png', true) });
  level.traverse((child) => {
    if (child.isMesh) {
      child.material = material;
    }
  });
  scene.add(level);
});

// The frames of one animation, by the engine's rule: the frame name without its trailing digits.
function animations(geometry) {
  const table = new Map();
  geometry.morphAttributes.position.forEach((frame, index) => {
    const name = frame.name.replace(/[0-9]+$/, '');
    if (!table.has(name)) {
      table.set(name, []);
    }
    table.get(name).push(index);
  });
  return table;
}

function showFrame(mesh, index) {
  mesh.morphTargetInfluences.fill(0);
  mesh.morphTargetInfluences[index] = 1;
}

let player = null;
const md2 = new MD2Loader(manager);
const characters = [
  ['gunner', PlayerStart],
  ['parasite', new THREE.Vector3(15, 0, 0)],
  ['tank', new THREE.Vector3(15, 0, 15)],
];
for (const [name, at] of characters) {
  md2.load(`content/models/monsters/${name}/tris.md2`, (geometry) => {
    // MD2Loader gives the skin's v as 1 - t/h for a texture flipped on upload, which samples the
    // same texel as the engine's t/h on its PCX skin, uploaded top row first.
    const skin = texture(`content/models/monsters/${name}/skin.png`, true);
    const material = new THREE.MeshBasicMaterial({ map: skin });
    const mesh = new THREE.Mesh(geometry, material);
    // The loader turns the file's (x, y, z) into (x, z, y); the engine stores (y, x, z) and turns
    // it by -90 degrees about x. Both put the file's point at (y, z, -x), scaled by 0.1, when this
    // mesh is turned by 90 degrees about y.
    mesh.rotation.y = Math.PI / 2;
    mesh.scale.setScalar(0.1);
    mesh.position.copy(at);
    const table = animations(geometry);
    if (name === 'gunner') {
      player = { mesh, frames: table.get('stand'), frame: 0, timer: 0 };
      showFrame(mesh, player.frames[0]);
    } else {
      const first = [...table.keys()].sort()[0];
      showFrame(mesh, table.get(first)[0]);
    }
    scene.add(mesh);
  });
}

let last = 0;
function frame(now) {
  const seconds = last === 0 ? 0 : (now - last) / 1000;
  last = now;
  if (player !== null) {
    player.timer += seconds;
    if (player.timer > FrameInterval) {
      player.frame = (player.frame + 1) % player.frames.length;
      player.timer = 0;
      showFrame(player.mesh, player.frames[player.frame]);
    }
  }
  renderer.setRenderTarget(target);
  renderer.render(scene, camera);
  renderer.setRenderTarget(null);
  renderer.render(screenScene, screenCamera);
  requestAnimationFrame(frame);
}

// Frames begin once every file is in (or has failed: the picture check then tells).
manager.onLoad = () => requestAnimationFrame(frame);
