// Cross-checks velmio-devserver's realtime side with pusher-js, a third-party Pusher client:
// channel authorisation with a bearer token, private and presence subscriptions, the server
// events of a message posted over REST, member added/removed, and client events.
//
//   node pusher_cross_check.js <velmio-devserver binary>
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const Pusher = require('pusher-js');

const [serverBinary] = process.argv.slice(2);
// The server's default application key, as the local build presets configure it.
const appKey = '7c3e0a4b9d2f4e6a8b1c5d7e9f0a2b4c';
const bound = 10000;
const clientId = '6f1c2a9e-3b7d-4e58-9c0a-1d2e3f4a5b6c';
const redirectUri = 'app.velmio.desktop://auth/callback';

function withBound(promise, what) {
  let timer;
  const expiry = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), bound);
  });
  return Promise.race([promise, expiry]).finally(() => clearTimeout(timer));
}

// Starts the server on free ports; resolves with its HTTP and WebSocket base addresses.
function startServer(dataDir) {
  const child = spawn(serverBinary, ['--port', '0', '--ws-port', '0', '--data', dataDir,
    '--seed', 'demo', '--db', ':memory:'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const logs = [];
  child.stderr.on('data', (chunk) => logs.push(chunk.toString()));
  const lines = [];
  const ready = new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      lines.push(line.trim());
      if (lines.length === 2) resolve({ httpBase: lines[0], wsBase: new URL(lines[1]) });
    });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}:\n${logs.join('')}`)));
  });
  return { child, logs, ready: withBound(ready, 'the server to start') };
}

// Signs in through the identity provider (PKCE S256) and exchanges the code for an API token.
// Like a browser it loads the login form first and posts its hidden fields back (the form
// token among them).
async function signIn(httpBase, email) {
  const verifier = crypto.randomBytes(32).toString('base64url');
  const challenge = crypto.createHash('sha256').update(verifier).digest('base64url');
  const request = new URLSearchParams({
    client_id: clientId, redirect_uri: redirectUri, response_type: 'code', scope: 'openid',
    state: 'cross-check', code_challenge: challenge, code_challenge_method: 'S256',
  });
  const page = await fetch(`${httpBase}/oauth/authorize?${request}`);
  assert.equal(page.status, 200, `login form for ${email}`);
  const form = new URLSearchParams();
  const unescape = (text) => text.replace(/&quot;/g, '"').replace(/&#39;/g, "'")
    .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  for (const [, name, value] of (await page.text())
    .matchAll(/<input type="hidden" name="([^"]+)" value="([^"]*)">/g)) {
    form.append(name, unescape(value));
  }
  form.append('email', email);
  form.append('password', 'velmio-demo');
  const authorize = await fetch(`${httpBase}/oauth/authorize`, {
    method: 'POST', body: form, redirect: 'manual',
  });
  assert.equal(authorize.status, 302, `sign-in of ${email}`);
  const code = new URL(authorize.headers.get('location')).searchParams.get('code');
  const exchange = await api(httpBase, null, 'POST', '/api/mobile/auth/exchange', {
    code, code_verifier: verifier, redirect_uri: redirectUri, client_id: clientId,
  });
  return { token: exchange.token, user: exchange.user, tenants: exchange.tenants };
}

async function api(httpBase, token, method, route, body) {
  const headers = { Accept: 'application/json', 'X-Client-Platform': 'macos' };
  if (token) headers.Authorization = `Bearer ${token}`;
  if (body) headers['Content-Type'] = 'application/json';
  const response = await fetch(httpBase + route, {
    method, headers, body: body ? JSON.stringify(body) : undefined,
  });
  const text = await response.text();
  assert.ok(response.ok, `${method} ${route}: ${response.status} ${text}`);
  return JSON.parse(text);
}

function pusherFor(wsBase, httpBase, token) {
  return new Pusher(appKey, {
    cluster: 'local',
    wsHost: wsBase.hostname,
    wsPort: Number(wsBase.port),
    forceTLS: false,
    enabledTransports: ['ws'],
    disableStats: true,
    channelAuthorization: {
      endpoint: `${httpBase}/api/mobile/broadcasting/auth`,
      transport: 'ajax',
      headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
    },
  });
}

// Resolves with the data of the next `event` on the channel.
function next(channel, event) {
  return withBound(new Promise((resolve) => {
    const handler = (data) => {
      channel.unbind(event, handler);
      resolve(data);
    };
    channel.bind(event, handler);
  }), `${event} on ${channel.name}`);
}

function subscribe(pusher, name) {
  const channel = pusher.subscribe(name);
  return withBound(new Promise((resolve, reject) => {
    channel.bind('pusher:subscription_succeeded', () => resolve(channel));
    channel.bind('pusher:subscription_error', (error) => reject(
      new Error(`subscription to ${name} failed: ${JSON.stringify(error)}`)));
  }), `the subscription to ${name}`);
}

function refusedSubscription(pusher, name) {
  const channel = pusher.subscribe(name);
  return withBound(new Promise((resolve, reject) => {
    channel.bind('pusher:subscription_succeeded', () => reject(new Error(`${name} was allowed`)));
    channel.bind('pusher:subscription_error', (error) => resolve(error));
  }), `the refusal of ${name}`);
}

async function sharedRoom(httpBase, alice, bob) {
  for (const tenant of bob.tenants) {
    if (!alice.tenants.some((t) => t.code === tenant.code)) continue;
    const mine = await api(httpBase, alice.token, 'GET', `/api/mobile/${tenant.code}/rooms`);
    const theirs = await api(httpBase, bob.token, 'GET', `/api/mobile/${tenant.code}/rooms`);
    const room = mine.rooms.find((r) => theirs.rooms.some((o) => o.id === r.id));
    if (room) return { tenant: tenant.code, roomId: room.id };
  }
  throw new Error('alice and bob share no room');
}

async function crossCheck(httpBase, wsBase) {
  const alice = await signIn(httpBase, 'alice@velmio.test');
  const bob = await signIn(httpBase, 'bob@velmio.test');
  const { tenant, roomId } = await sharedRoom(httpBase, alice, bob);
  const room = `private-room.${roomId}`;
  const alicePusher = pusherFor(wsBase, httpBase, alice.token);
  const bobPusher = pusherFor(wsBase, httpBase, bob.token);
  try {
    const aliceRoom = await subscribe(alicePusher, room);
    const bobRoom = await subscribe(bobPusher, room);
    const bobUser = await subscribe(bobPusher, `private-user.${bob.user.id}`);
    const refusal = await refusedSubscription(alicePusher, `private-user.${bob.user.id}`);
    assert.equal(refusal.status, 403);
    console.log('private channels: members subscribed, a stranger refused');

    // Presence: bob joining (reported away) and leaving reaches alice.
    await api(httpBase, bob.token, 'POST', '/api/mobile/presence',
      { device_id: crypto.randomBytes(16).toString('hex'), away: true });
    const aliceOnline = await subscribe(alicePusher, 'presence-online');
    assert.ok(aliceOnline.members.get(String(alice.user.id)), 'alice is in her own member list');
    const added = next(aliceOnline, 'pusher:member_added');
    const bobOnline = await subscribe(bobPusher, 'presence-online');
    const member = await added;
    assert.equal(String(member.id), String(bob.user.id));
    assert.equal(member.info.name, bob.user.name);
    assert.equal(member.info.away, true);
    assert.equal(aliceOnline.members.get(String(alice.user.id)).info.away, false);
    assert.ok(bobOnline.members.get(String(alice.user.id)), 'bob sees alice online');
    console.log('presence: member list and member_added');

    // A message posted over REST reaches the room channel and bob's user channel.
    const sent = next(bobRoom, 'message.sent');
    const unread = next(bobUser, 'tenant.unread.changed');
    const body = `cross-check ${crypto.randomUUID()}`;
    await api(httpBase, alice.token, 'POST', `/api/mobile/${tenant}/rooms/${roomId}/messages`,
      { body });
    const event = await sent;
    assert.equal(event.message.body, body);
    await unread;
    console.log('server events: message.sent and tenant.unread.changed');

    // Client events reach the other subscriber only, never their sender.
    let echoed = false;
    aliceRoom.bind('client-typing', () => { echoed = true; });
    const typing = next(bobRoom, 'client-typing');
    aliceRoom.trigger('client-typing', { user_id: alice.user.id, user_name: alice.user.name });
    assert.deepEqual(await typing, { user_id: alice.user.id, user_name: alice.user.name });
    // Bob answers; when his event reaches alice, an echo of hers would have come first.
    const answer = next(aliceRoom, 'client-reply');
    bobRoom.trigger('client-reply', { user_id: bob.user.id });
    await answer;
    assert.equal(echoed, false, 'the sender got its own client event back');
    console.log('client events: relayed to the other socket, not to the sender');

    const removed = next(aliceOnline, 'pusher:member_removed');
    bobPusher.unsubscribe('presence-online');
    assert.equal(String((await removed).id), String(bob.user.id));
    console.log('presence: member_removed');
  } finally {
    alicePusher.disconnect();
    bobPusher.disconnect();
  }
}

async function main() {
  assert.ok(serverBinary, 'usage: pusher_cross_check.js <server binary>');
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmio-pusher-'));
  const server = startServer(dataDir);
  try {
    const { httpBase, wsBase } = await server.ready;
    await crossCheck(httpBase, wsBase);
    console.log('pusher-js cross-check passed');
  } catch (error) {
    console.error(`pusher-js cross-check failed: ${error.stack}\n--- server log ---\n${server.logs.join('')}`);
    process.exitCode = 1;
  } finally {
    server.child.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main();
